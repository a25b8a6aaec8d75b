#include "board/net_entry.h"

#include <memory>
#include <vector>

#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

// Reads a text file line by line in chunks, so that a large or binary file never has to fit
// in memory at once.
class LineReader {
 public:
  explicit LineReader(File& file) : file_(file) {}

  // The next line without its end; false at the end of the file.
  bool Next(std::string* line) {
    line->clear();
    while (true) {
      if (at_ == chunk_.size() && !Fill()) return !line->empty();
      char c = chunk_[at_++];
      if (skip_lf_) {
        skip_lf_ = false;
        if (c == '\n') continue;
      }
      if (c == '\r' || c == '\n') {
        skip_lf_ = c == '\r';
        return true;
      }
      line->push_back(c);
    }
  }

 private:
  static constexpr size_t kChunk = 4096;

  bool Fill() {
    ThrowIfFailed(file_.ReadAt(offset_, kChunk, &chunk_));
    offset_ += chunk_.size();
    at_ = 0;
    return !chunk_.empty();
  }

  File& file_;
  std::string chunk_;
  size_t at_ = 0;
  uint64_t offset_ = 0;
  bool skip_lf_ = false;  // a CR ended the last line: an LF right after it belongs to it
};

}  // namespace

std::string GetNetEntry(RunContext& context, int32_t network, std::string_view key, bool& failed) {
  std::string result;
  bool completed = false;
  TrapAndLog(context, "GetNetEntry", "modHOLT", [&] {
    std::string wanted = UpperCase(Trim(key));
    std::string path = BoardFilePath(context.SysPaths.DataPath, "NET." + std::to_string(network));
    if (network >= 1 && !wanted.empty() && FileExists(context.env, path)) {
      std::unique_ptr<File> file;
      ThrowIfFailed(context.env.OpenFile(path, Access::kRead, Share::kDenyNone,
                                         Disposition::kOpenExisting, &file));
      LineReader lines(*file);
      std::string line;
      std::vector<std::string> parts;
      while (lines.Next(&line)) {
        SplitString("=", line, parts, 2, 2);
        if (UpperCase(Trim(parts[0])) == wanted) {
          result = Trim(parts[1]);
          break;
        }
      }
    }
    completed = true;
  });
  failed = !completed;
  return result;
}

}  // namespace marlwick
