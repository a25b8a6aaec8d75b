#include "board/statistics_file.h"

#include <limits>
#include <memory>
#include <string>

#include "board/record_layout.h"
#include "common/board_paths.h"
#include "common/trap.h"

namespace marlwick {
namespace {

constexpr size_t kStatBlockSize = 88;
constexpr FieldSpec kCounterAt52{"CounterAt52", 52, 4, FieldKind::kInt32};
constexpr FieldSpec kCounterAt56{"CounterAt56", 56, 4, FieldKind::kInt32};

void AddTo(std::string& block, const FieldSpec& counter, int64_t amount) {
  int64_t value = GetIntField(block, counter);
  // Compared before adding, so that no amount can overflow the sum itself.
  if (amount > std::numeric_limits<int32_t>::max() - value ||
      amount < std::numeric_limits<int32_t>::min() - value) {
    throw ProcedureFailure("Overflow");
  }
  SetIntField(block, counter, static_cast<int32_t>(value + amount));
}

}  // namespace

void AddToStatistics(RunContext& context, int64_t files_added) {
  if (context.preview != nullptr) return;
  std::unique_ptr<File> file;
  ThrowIfFailed(context.env.OpenFile(BoardFilePath(context.SysPaths.DataPath, kStatisticsFileName),
                                     Access::kReadWrite, Share::kDenyNone, Disposition::kOpenAlways,
                                     &file));
  std::string block;
  ThrowIfFailed(file->ReadAt(0, kStatBlockSize, &block));
  block.resize(kStatBlockSize, '\0');
  AddTo(block, kCounterAt56, files_added);
  AddTo(block, kCounterAt52, files_added);
  ThrowIfFailed(file->WriteAt(0, block));
  ThrowIfFailed(file->Close());
}

}  // namespace marlwick
