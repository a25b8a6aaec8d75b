#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlwick {

// The board's archiver configuration, in the home directory.
inline constexpr char kArchiverConfigName[] = "ARCS.CFG";

// One archiver of ARCS.CFG: seven lines, of which three are used.
struct ArchiverEntry {
  std::string Signature;       // upper case
  std::string ExtractCommand;  // as written: POSIX programs and options are case-sensitive
  std::string CommentCommand;  // as written
};

// Every complete entry of ARCS.CFG, in the file's order.
std::vector<ArchiverEntry> ArchiverEntries(std::string_view config);

// The first complete entry of ARCS.CFG whose signature matches the file's first bytes.
// Lines end at CR, CR LF or LF; each is trimmed, and "REM" (any case) counts as empty.
std::optional<ArchiverEntry> FindArchiver(std::string_view config, std::string_view header);

// Leading '0' characters skip one header byte each; the rest, at most 20 hex digits, must
// equal the next bytes written as two upper-case hex digits each.
bool SignatureMatches(std::string_view signature, std::string_view header);

}  // namespace marlwick
