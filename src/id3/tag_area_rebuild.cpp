#include "id3/tag_area_rebuild.h"

#include <algorithm>

#include "platform/path_rules.h"

namespace marlwick {
namespace {

constexpr uint64_t kCopyBlockSize = 64 * 1024;

std::string TemporaryDirectory(Env& env) {
  std::string directory = env.TempDirectory();
  if (!directory.empty()) return directory;
  std::string program = env.ExecutablePath();
  size_t slash = LastSeparator(program);
  return slash == std::string::npos ? "." : program.substr(0, slash + 1);
}

void CopyRange(TagFile& from, uint64_t begin, uint64_t end, TagFile& to, uint64_t to_offset) {
  while (begin < end) {
    std::string block =
        from.ReadAt(begin, static_cast<size_t>(std::min(kCopyBlockSize, end - begin)));
    if (block.empty()) return;  // the file ended early
    to.WriteAt(to_offset, block);
    begin += block.size();
    to_offset += block.size();
  }
}

}  // namespace

void RebuildWithTagArea(Env& env, TagFile& mp3, const std::string& mp3_path, uint64_t area_start,
                        uint64_t old_area_size, std::string_view area, const std::string& source) {
  std::string temp;
  Status created = env.CreateUniqueTempFile(TemporaryDirectory(env), "", &temp);
  if (!created.ok()) throw TagErrorFromStatus(created, source);
  try {
    uint64_t length = mp3.Size();
    uint64_t rest = std::min(length, area_start + old_area_size);
    {
      TagFile rebuilt(env, temp, Access::kWrite, source);
      CopyRange(mp3, 0, area_start, rebuilt, 0);
      rebuilt.WriteAt(area_start, area);
      CopyRange(mp3, rest, length, rebuilt, area_start + area.size());
      rebuilt.Close();
    }
    // The replace locks the MP3 file for itself, which our own open would prevent.
    mp3.Close();
    Status replaced = env.ReplaceFile(temp, mp3_path);
    if (!replaced.ok()) throw TagErrorFromStatus(replaced, source);
  } catch (const TagError&) {
    // Nothing has touched the MP3 file, so the temporary copy is of no further use.
    env.DeleteFile(temp);
    throw;
  }
}

}  // namespace marlwick
