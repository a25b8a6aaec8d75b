#include "describe/files_bbs.h"

#include <memory>
#include <string_view>

#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

constexpr size_t kReadChunk = 64 * 1024;
// What a kept entry costs in memory beside its name and description: its node in the table
// and its share of the buckets.
constexpr size_t kEntryCost = 96;

}  // namespace

void FilesBbsList::ClearFilesBbsList() {
  descriptions_.clear();
  line_count_ = 0;
  kept_bytes_ = 0;
}

void FilesBbsList::ReadFilesBBS(RunContext& context, const std::string& directory) {
  ClearFilesBbsList();
  TrapAndLog(context, "ReadFilesBBS", "modMarlwick", [&] {
    std::string path = BoardFilePath(directory, "FILES.BBS");
    if (!FileExists(context.env, path) || !DirExists(context.env, Trim(directory))) return;
    Status failure;
    Load load = ReadLines(context.env, path, &failure);
    if (load == Load::kUnreadable) {
      // As an unreadable file reads as an empty text: one empty line. The sysop hears why
      // the directory's descriptions were not used.
      ClearFilesBbsList();
      line_count_ = 1;
      LogFailure(context, "ReadFilesBBS", "modMarlwick",
                 "FILES.BBS cannot be read: " + failure.message());
    } else if (load == Load::kCut) {
      LogFailure(context, "ReadFilesBBS", "modMarlwick",
                 path + " holds more descriptions than the " +
                     std::to_string(kFilesBbsMemoryLimit >> 20) + " MB kept for them; line " +
                     std::to_string(line_count_ + 1) + " and those after it are not read");
    }
  });
  if (line_count_ == 0) descriptions_.clear();  // a failed load leaves the list empty
}

FilesBbsList::Load FilesBbsList::ReadLines(Env& env, const std::string& path, Status* failure) {
  std::unique_ptr<File> file;
  *failure = env.OpenFileThroughLinks(path, Access::kRead, Share::kDenyReadWrite,
                                      Disposition::kOpenExisting, &file);
  if (!failure->ok()) return Load::kUnreadable;
  // CR LF, CR and LF each end a line; a CR at the end of one chunk may pair with a LF at the
  // start of the next.
  std::string line;
  bool after_cr = false;
  std::string chunk;
  for (uint64_t offset = 0;; offset += chunk.size()) {
    *failure = file->ReadAt(offset, kReadChunk, &chunk);
    if (!failure->ok()) return Load::kUnreadable;
    if (chunk.empty()) break;
    size_t start = 0;
    if (after_cr && chunk[0] == '\n') start = 1;
    after_cr = false;
    while (start < chunk.size()) {
      size_t end = chunk.find_first_of("\r\n", start);
      line.append(chunk, start, end == std::string::npos ? std::string::npos : end - start);
      if (kept_bytes_ + line.size() > kFilesBbsMemoryLimit) return Load::kCut;
      if (end == std::string::npos) break;
      if (!Keep(line)) return Load::kCut;
      line.clear();
      start = end + 1;
      if (chunk[end] == '\r') {
        if (start == chunk.size()) after_cr = true;
        if (start < chunk.size() && chunk[start] == '\n') ++start;
      }
    }
  }
  // The text after the last line end is a line, even when empty.
  return Keep(line) ? Load::kWhole : Load::kCut;
}

bool FilesBbsList::Keep(std::string_view line) {
  size_t space = line.find(' ');
  std::string name = UpperCase(Trim(line.substr(0, space)));
  if (!descriptions_.contains(name)) {  // the first line of a name wins
    std::string description = space == std::string_view::npos ? "" : Trim(line.substr(space + 1));
    size_t cost = kEntryCost + name.size() + description.size();
    if (kept_bytes_ + cost > kFilesBbsMemoryLimit) return false;
    kept_bytes_ += cost;
    descriptions_.emplace(std::move(name), std::move(description));
  }
  ++line_count_;
  return true;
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
