#include "describe/files_bbs.h"

#include <vector>

#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/text_encoding.h"

namespace marlwick {

void FilesBbsList::ClearFilesBbsList() {
  descriptions_.clear();
  line_count_ = 0;
}

void FilesBbsList::ReadFilesBBS(RunContext& context, const std::string& directory) {
  ClearFilesBbsList();
  TrapAndLog(context, "ReadFilesBBS", "modMarlwick", [&] {
    std::string path = BoardFilePath(directory, "FILES.BBS");
    if (!FileExists(context.env, path) || !DirExists(context.env, Trim(directory))) return;
    std::vector<std::string> lines;
    SplitString(kCrLf, NormalizeNewLines(ReadFileText(context.env, path)), lines);
    std::vector<std::string> parts;
    for (const std::string& line : lines) {
      SplitString(" ", line, parts, 2, 2);
      descriptions_.emplace(UpperCase(Trim(parts[0])), Trim(parts[1]));  // first line wins
    }
    line_count_ = lines.size();
  });
  if (line_count_ == 0) descriptions_.clear();  // a failed load leaves the list empty
}

std::string FilesBbsList::GetFilesBBSDescription(RunContext& context,
                                                 const std::string& file) const {
  std::string description;
  TrapAndLog(context, "GetFilesBBSDescription", "modMarlwick", [&] {
    std::string wanted = UpperCase(Trim(GetFileNameFromPath(Trim(file))));
    if (auto it = descriptions_.find(wanted); it != descriptions_.end()) {
      description = it->second;
    }
  });
  return description;
}

}  // namespace marlwick
