/*
 * Builds and reads back the move-back marker, the hatch files and the spool-progress file. Each
 * writer has a parser that accepts only what that writer could have produced for the database, so
 * a file holding anything else fails to parse. Lines are split on CR LF throughout.
 */
#include "board/marker_formats.h"

#include <algorithm>
#include <cstdlib>

#include "board/network_spool.h"
#include "common/text.h"

namespace marlwick {
namespace {

constexpr char kEndLine[] = "END";
constexpr char kHatchLine[] = "HATCH ";
constexpr char kDeliveredLine[] = "DELIVERED";

bool IsSpoolName(const std::string& name) {
  return name == kSpoolFileName || name == kValidateFileName;
}

}  // namespace

std::string MoveMarkerContent(const std::vector<std::string>& files, const std::string& spool) {
  std::string content;
  for (const std::string& file : files) content += file + kCrLf;
  if (!spool.empty()) content += std::string(kHatchLine) + spool + kCrLf;
  return content + kEndLine + kCrLf;
}

bool ParseMoveMarker(const std::string& content, const std::string& database, MoveMarker* marker) {
  *marker = MoveMarker();
  const std::vector<std::string> allowed = {database + ".BIN", database + ".DAT",
                                            std::string(kHatchLine) + kSpoolFileName,
                                            std::string(kHatchLine) + kValidateFileName, kEndLine};
  std::vector<std::string> seen;
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find(kCrLf, at);
    // Checked before the next line is taken, so any byte after the END line fails the whole
    // marker, even a lone CR LF.
    if (marker->complete) return false;  // bytes after END
    // A last piece without its CR LF is a marker cut short while being written: it passes only as
    // the start of an allowed line, so for database FILES the piece "FILES.D" passes and "FILES.X"
    // fails, and complete stays false.
    if (end == std::string::npos) {
      std::string cut = content.substr(at);
      return std::any_of(allowed.begin(), allowed.end(),
                         [&](const std::string& line) { return line.rfind(cut, 0) == 0; });
    }
    std::string line = content.substr(at, end - at);
    at = end + 2;
    // Each allowed line may appear once; the two HATCH lines differ, so a second hatch naming the
    // other spool is caught below instead.
    if (std::find(allowed.begin(), allowed.end(), line) == allowed.end() ||
        std::find(seen.begin(), seen.end(), line) != seen.end()) {
      return false;
    }
    seen.push_back(line);
    if (line == kEndLine) {
      marker->complete = true;
    } else if (line.rfind(kHatchLine, 0) == 0) {
      if (marker->hatches) return false;
      marker->hatches = true;
    } else {
      marker->files.push_back(line);
    }
  }
  return true;
}

std::string HatchFileContent(const std::string& spool, const std::string& entries) {
  return spool + kCrLf + entries;
}

bool ParseHatchFile(const std::string& content, std::string* spool, std::string* entries) {
  size_t end = content.find(kCrLf);
  if (end == std::string::npos) return false;
  *spool = content.substr(0, end);
  if (!IsSpoolName(*spool)) return false;
  *entries = content.substr(end + 2);
  return true;
}

std::string SpoolProgressContent(uint64_t written_at) {
  return std::to_string(written_at) + kCrLf + kEndLine + kCrLf;
}

std::string SpoolDeliveredLine() { return std::string(kDeliveredLine) + kCrLf; }

SpoolProgress ParseSpoolProgress(const std::string& content) {
  SpoolProgress progress;
  std::vector<std::string> lines;
  SplitString(kCrLf, content, lines);
  // Without END on the second line the offset was still being written, so written_at stays empty
  // and delivered stays false.
  if (lines.size() < 2 || lines[1] != kEndLine) return progress;
  progress.written_at = std::strtoull(lines[0].c_str(), nullptr, 10);
  progress.delivered = lines.size() >= 3 && lines[2] == kDeliveredLine;
  return progress;
}

}  // namespace marlwick
