#include "board/work_copy_writer.h"

#include <limits>

#include "common/trap.h"

namespace marlwick {
namespace {

std::unique_ptr<File> OpenForWriting(Env& env, const std::string& path) {
  std::unique_ptr<File> file;
  ThrowIfFailed(
      env.OpenFile(path, Access::kWrite, Share::kDenyNone, Disposition::kOpenExisting, &file));
  return file;
}

}  // namespace

WorkCopyWriter::WorkCopyWriter(Env& env, const std::string& records_path,
                               const std::string& store_path)
    : records_(OpenForWriting(env, records_path)), store_(OpenForWriting(env, store_path)) {
  uint64_t records_size = 0, store_size = 0;
  ThrowIfFailed(records_->Size(&records_size));
  ThrowIfFailed(store_->Size(&store_size));
  // The next record goes over the bytes of a cut last record, if there is one.
  next_record_ = records_size / FileRecord::kSize;
  next_position_ = static_cast<int64_t>(store_size) + 1;
  held_record_start_ = next_record_ * FileRecord::kSize;
  held_store_start_ = store_size;
}

void WorkCopyWriter::Write(FileRecord& record, std::string_view description) {
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  if (next_position_ > kLimit || static_cast<int64_t>(description.size()) > kLimit) {
    throw ProcedureFailure("Description store would pass 2 GB");
  }
  record.SetInt(FileRecordLayout::kDescOffset, static_cast<int32_t>(next_position_));
  record.SetInt(FileRecordLayout::kDescLength, static_cast<int32_t>(description.size()));
  held_records_ += record.bytes();
  held_store_ += description;
  ++next_record_;
  next_position_ += static_cast<int64_t>(description.size());
  if (held_records_.size() + held_store_.size() >= kHeldBytes) WriteHeld();
}

void WorkCopyWriter::WriteHeld() {
  if (!held_store_.empty()) ThrowIfFailed(store_->WriteAt(held_store_start_, held_store_));
  if (!held_records_.empty()) ThrowIfFailed(records_->WriteAt(held_record_start_, held_records_));
  held_store_start_ += held_store_.size();
  held_record_start_ += held_records_.size();
  held_store_.clear();
  held_records_.clear();
}

void WorkCopyWriter::Close() {
  WriteHeld();
  ThrowIfFailed(store_->Sync());
  ThrowIfFailed(store_->Close());
  ThrowIfFailed(records_->Sync());
  ThrowIfFailed(records_->Close());
}

}  // namespace marlwick
