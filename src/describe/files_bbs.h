#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/run_context.h"

namespace marlwick {

// The most memory the names and descriptions of one FILES.BBS may take: about 90,000 entries
// of 80-character lines, more than any one directory of a board describes. The lines after
// the limit are not read, with one error-log line.
inline constexpr size_t kFilesBbsMemoryLimit = size_t{16} << 20;

// The FILES.BBS of the directory switched to last: each line is a file name, a space and a
// one-line description. Loaded once per directory, read in a stream so that only what the
// lookups need is kept; lookups answer from that directory only.
class FilesBbsList {
 public:
  void ClearFilesBbsList();
  // Empties the list, then loads `directory`\FILES.BBS when both exist.
  void ReadFilesBBS(RunContext& context, const std::string& directory);
  // The description of the first line naming the file (compared without regard to case);
  // `file` may be a name or a path. "" when no line names it.
  std::string GetFilesBBSDescription(RunContext& context, const std::string& file) const;

  size_t LineCount() const { return line_count_; }

 private:
  enum class Load { kWhole, kUnreadable, kCut };  // kCut: the memory limit was reached
  Load ReadLines(Env& env, const std::string& path, Status* failure);
  // Counts the line and keeps the first line of each name; false, counting nothing, when
  // keeping it would pass the memory limit.
  bool Keep(std::string_view line);

  // Upper-cased name of each line to the description of its first line; a line that starts
  // with a space has an empty name.
  std::unordered_map<std::string, std::string> descriptions_;
  size_t line_count_ = 0;
  size_t kept_bytes_ = 0;
};

}  // namespace marlwick
