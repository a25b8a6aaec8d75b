#pragma once

#include <string>
#include <unordered_map>

#include "common/run_context.h"

namespace marlwick {

// The FILES.BBS of the directory switched to last: each line is a file name, a space and a
// one-line description. Loaded once per directory; lookups answer from that directory only.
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
  // Upper-cased name of each line to the description of its first line; a line that starts
  // with a space has an empty name.
  std::unordered_map<std::string, std::string> descriptions_;
  size_t line_count_ = 0;
};

}  // namespace marlwick
