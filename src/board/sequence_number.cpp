#include "board/sequence_number.h"

#include <memory>
#include <string>

#include "board/record_layout.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/trap.h"

namespace marlwick {
namespace {

constexpr FieldSpec kLastNumber{"LastNumber", 0, 4, FieldKind::kInt32};
constexpr int64_t kHighestNumber = 3'999'999;

}  // namespace

int32_t GetSeqNum(RunContext& context, bool& failed) {
  int32_t result = 0;
  bool completed = false;
  TrapAndLog(context, "GetSeqNum", "modHOLT", [&] {
    std::string path = BoardFilePath(context.SysPaths.DataPath, kSeqNumFileName);
    bool previewing = context.preview != nullptr;
    std::unique_ptr<File> file;
    std::string stored;
    // A preview reads the number a run would take and leaves it there, and a missing file too.
    if (!previewing || FileExists(context.env, path)) {
      ThrowIfFailed(context.env.OpenFile(
          path, previewing ? Access::kRead : Access::kReadWrite, Share::kDenyNone,
          previewing ? Disposition::kOpenExisting : Disposition::kOpenAlways, &file));
      ThrowIfFailed(file->ReadAt(0, kLastNumber.width, &stored));
    }
    // Missing high bytes read as zero.
    int64_t last = stored.empty() ? 1 : GetIntField(stored, kLastNumber);
    int64_t next = last + 1;
    if (next < 1 || next > kHighestNumber) next = 1;
    if (previewing) {
      result = static_cast<int32_t>(next);
      completed = true;
      return;
    }
    std::string image;
    SetIntField(image, kLastNumber, static_cast<int32_t>(next));
    ThrowIfFailed(file->WriteAt(0, image));
    ThrowIfFailed(file->Close());
    result = static_cast<int32_t>(next);
    completed = true;
  });
  failed = !completed;
  return result;
}

}  // namespace marlwick
