/*
 * Hands out the board's next sequence number from a 4-byte little-endian counter in DataPath.
 * GetSeqNum reads, advances and writes it back under TrapAndLog. PeekSeqNum computes the same next
 * number without writing it.
 */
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

int32_t NextNumber(const std::string& stored) {
  // Missing high bytes read as zero.
  int64_t last = stored.empty() ? 1 : GetIntField(stored, kLastNumber);
  int64_t next = last + 1;
  // Values run from 1 to 3,999,999 and wrap: a stored 3,999,999 gives 4,000,000, which is past the
  // highest, so 1; a stored negative value also gives 1.
  return static_cast<int32_t>(next < 1 || next > kHighestNumber ? 1 : next);
}

}  // namespace

int32_t GetSeqNum(RunContext& context, bool& failed) {
  int32_t result = 0;
  bool completed = false;
  TrapAndLog(context, "GetSeqNum", "modHOLT", [&] {
    std::string path = BoardFilePath(context.SysPaths.DataPath, kSeqNumFileName);
    std::unique_ptr<File> file;
    ThrowIfFailed(context.env.OpenFile(path, Access::kReadWrite, Share::kDenyNone,
                                       Disposition::kOpenAlways, &file));
    std::string stored;
    ThrowIfFailed(file->ReadAt(0, kLastNumber.width, &stored));
    int32_t next = NextNumber(stored);
    std::string image;
    SetIntField(image, kLastNumber, next);
    ThrowIfFailed(file->WriteAt(0, image));
    ThrowIfFailed(file->Close());
    result = next;
    completed = true;
  });
  // completed is set only after every step succeeded; any thrown failure leaves it false and the
  // result 0.
  failed = !completed;
  return result;
}

Status PeekSeqNum(RunContext& context, int32_t* next, bool* exists) {
  std::string path = BoardFilePath(context.SysPaths.DataPath, kSeqNumFileName);
  std::unique_ptr<File> file;
  Status s = context.env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting,
                                  &file);
  *exists = !s.not_found();
  std::string stored;
  if (s.ok()) s = file->ReadAt(0, kLastNumber.width, &stored);
  // A missing file is not an error: `exists` says so, and next is computed from no bytes.
  if (s.not_found()) s = Status::OK();
  if (s.ok()) *next = NextNumber(stored);
  return s;
}

}  // namespace marlwick
