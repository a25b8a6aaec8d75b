#include "describe/archiver_config.h"

#include <vector>

#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

constexpr size_t kLinesPerEntry = 7;
constexpr size_t kMaxSignatureDigits = 20;

std::vector<std::string> ConfigLines(std::string_view config) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < config.size()) {
    size_t end = config.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = config.size();
    std::string line = Trim(config.substr(start, end - start));
    lines.push_back(UpperCase(line) == "REM" ? "" : line);
    start = end;
    if (start < config.size() && config[start] == '\r') ++start;
    if (start < config.size() && config[start] == '\n') ++start;
  }
  return lines;
}

}  // namespace

bool SignatureMatches(std::string_view signature, std::string_view header) {
  size_t skip = signature.find_first_not_of('0');
  if (skip == std::string_view::npos) skip = signature.size();
  std::string_view digits = signature.substr(skip);
  if (digits.size() > kMaxSignatureDigits) return false;
  // Example: "001F8B" skips one byte and leaves "1F8B", so count is 2 and header bytes 1 and 2
  // must be 1F and 8B. An odd number of digits never matches, because written always has an even
  // length.
  size_t count = digits.size() / 2;
  std::string_view bytes = skip < header.size() ? header.substr(skip, count) : std::string_view();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string written;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    written += kHex[byte >> 4];
    written += kHex[byte & 0x0F];
  }
  return written == digits;
}

std::vector<ArchiverEntry> ArchiverEntries(std::string_view config) {
  std::vector<std::string> lines = ConfigLines(config);
  std::vector<ArchiverEntry> entries;
  for (size_t first = 0; first + kLinesPerEntry <= lines.size(); first += kLinesPerEntry) {
    entries.push_back(ArchiverEntry{UpperCase(lines[first]), lines[first + 3], lines[first + 6]});
  }
  return entries;
}

std::optional<ArchiverEntry> FindArchiver(std::string_view config, std::string_view header) {
  for (ArchiverEntry& entry : ArchiverEntries(config)) {
    if (SignatureMatches(entry.Signature, header)) return std::move(entry);
  }
  return std::nullopt;
}

}  // namespace marlwick
