#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marlwick {

// The files a database's move back keeps in TempPath beside its work copies, as this program
// writes them and as it accepts them back. Lines end in CR LF. A file read back holds only
// what is written here for its database, or it is not trusted.

// NAME.MOV, the move-back marker: the live files still to be replaced (NAME.BIN, NAME.DAT),
// then "HATCH <spool>" when NAME.HAN's entries join the waiting ones once the pair is in
// place, then "END". A marker without its END was cut short before any live file was
// touched.
inline constexpr size_t kMoveMarkerLimit = 4096;

struct MoveMarker {
  std::vector<std::string> files;  // the live files still to be replaced, by file name
  bool hatches = false;
  bool complete = false;  // ends with its END line
};

std::string MoveMarkerContent(const std::vector<std::string>& files, const std::string& spool);
// False unless every line is one written for `database`: its own NAME.BIN and NAME.DAT, each
// at most once, at most one HATCH line naming one of the two spools, then END and nothing
// after it. A marker cut short may end in the beginning of such a line.
bool ParseMoveMarker(const std::string& content, const std::string& database, MoveMarker* marker);

// NAME.HAT (entries waiting for their spool) and NAME.HAN (the new ones joining them): the
// spool's file name on the first line, SPOOL.NET or VALIDATE.0, then the entries.
inline constexpr size_t kHatchFileLimit = size_t{64} << 20;  // far beyond a scan's entries

std::string HatchFileContent(const std::string& spool, const std::string& entries);
bool ParseHatchFile(const std::string& content, std::string* spool, std::string* entries);

// NAME.SPO, a delivery's progress: where in the spool the entries go, then "END";
// "DELIVERED" follows once the spool holds them all and is flushed.
inline constexpr size_t kSpoolProgressLimit = 256;

struct SpoolProgress {
  std::optional<uint64_t> written_at;  // where an earlier try was putting the entries
  bool delivered = false;
};

std::string SpoolProgressContent(uint64_t written_at);
std::string SpoolDeliveredLine();
// An offset without its END line was being written: the entries had not gone yet.
SpoolProgress ParseSpoolProgress(const std::string& content);

}  // namespace marlwick
