/*
 * Adds a run's count of added files to two 32-bit counters held in the first 88 bytes of the
 * statistics file, and reads them back. AddToStatistics opens the file, creating it when missing,
 * and pads a short read with zero bytes. It checks that both sums fit before changing either
 * counter, then writes the whole block back at offset 0. ReadStatistics reads the same block
 * without creating the file.
 */
#include "board/statistics_file.h"

#include <limits>
#include <memory>
#include <string>

#include "board/record_layout.h"
#include "common/board_paths.h"

namespace marlwick {
namespace {

constexpr size_t kStatBlockSize = 88;
constexpr FieldSpec kCounterAt52{"CounterAt52", 52, 4, FieldKind::kInt32};
constexpr FieldSpec kCounterAt56{"CounterAt56", 56, 4, FieldKind::kInt32};

// Compared before adding, so that no amount can overflow the sum itself.
bool Fits(const std::string& block, const FieldSpec& counter, int64_t amount) {
  int64_t value = GetIntField(block, counter);
  // The value comes back as 64 bits, so neither subtraction can overflow. With a counter at
  // 2,147,483,000, an amount of 1,000 fails because the most that still fits is 647.
  return amount <= std::numeric_limits<int32_t>::max() - value &&
         amount >= std::numeric_limits<int32_t>::min() - value;
}

void AddTo(std::string& block, const FieldSpec& counter, int64_t amount) {
  SetIntField(block, counter, static_cast<int32_t>(GetIntField(block, counter) + amount));
}

}  // namespace

Status AddToStatistics(RunContext& context, int64_t files_added) {
  std::string path = BoardFilePath(context.SysPaths.DataPath, kStatisticsFileName);
  std::unique_ptr<File> file;
  std::string block;
  Status s = context.env.OpenFile(path, Access::kReadWrite, Share::kDenyNone,
                                  Disposition::kOpenAlways, &file);
  if (s.ok()) s = file->ReadAt(0, kStatBlockSize, &block);
  if (!s.ok()) return s;
  // A new or short file gives fewer than 88 bytes. Padding with zeros makes a missing counter read
  // as 0 and makes the write-back cover exactly the block.
  block.resize(kStatBlockSize, '\0');
  // Both checks come before either addition, so a failing check leaves the file unchanged.
  if (!Fits(block, kCounterAt56, files_added) || !Fits(block, kCounterAt52, files_added)) {
    return Status::Error(0, "Overflow: " + path);
  }
  AddTo(block, kCounterAt56, files_added);
  AddTo(block, kCounterAt52, files_added);
  s = file->WriteAt(0, block);
  return s.ok() ? file->Close() : s;
}

Status ReadStatistics(RunContext& context, int32_t* at52, int32_t* at56, bool* exists) {
  std::string path = BoardFilePath(context.SysPaths.DataPath, kStatisticsFileName);
  std::unique_ptr<File> file;
  std::string block;
  Status s = context.env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting,
                                  &file);
  *exists = !s.not_found();
  if (s.ok()) s = file->ReadAt(0, kStatBlockSize, &block);
  // A missing file is not a failure here. `exists` is false and the zero padding below makes both
  // counters 0.
  if (s.not_found()) s = Status::OK();
  block.resize(kStatBlockSize, '\0');
  *at52 = static_cast<int32_t>(GetIntField(block, kCounterAt52));
  *at56 = static_cast<int32_t>(GetIntField(block, kCounterAt56));
  return s;
}

}  // namespace marlwick
