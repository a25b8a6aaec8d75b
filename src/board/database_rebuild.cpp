#include "board/database_rebuild.h"

#include <algorithm>

#include "common/file_helpers.h"
#include "common/trap.h"

namespace marlwick {

DatabaseRebuild::DatabaseRebuild(FileDatabase& database) : database_(database) {
  Env& env = database.env();
  database.ClearWorkCopies();
  live_records_.emplace(env, database.live_records(), FileRecord::kSize);
  record_count_ = live_records_->Count();
  if (FileExists(env, database.live_store())) {
    ThrowIfFailed(env.OpenFile(database.live_store(), Access::kRead, Share::kDenyNone,
                               Disposition::kOpenExisting, &live_store_));
    ThrowIfFailed(live_store_->Size(&live_store_size_));
  }
  work_.emplace(env, database.work_records(), database.work_store(), true);
}

FileRecord DatabaseRebuild::ReadRecord(int64_t number) {
  return FileRecord::FromBytes(live_records_->Read(number));
}

std::string DatabaseRebuild::ReadDescription(const FileRecord& record) {
  int64_t offset = record.Int(FileRecordLayout::kDescOffset);
  int64_t length = record.Int(FileRecordLayout::kDescLength);
  if (offset < 1 || length < 1 || live_store_ == nullptr) return "";
  uint64_t start = static_cast<uint64_t>(offset - 1);
  if (start >= live_store_size_) return "";
  // Bounded by the store's length taken at the start, so that a huge DescLength never asks
  // for more memory than the store holds.
  size_t wanted = static_cast<size_t>(
      std::min<uint64_t>(static_cast<uint64_t>(length), live_store_size_ - start));
  std::string description;
  ThrowIfFailed(live_store_->ReadAt(start, wanted, &description));
  return description;
}

void DatabaseRebuild::Keep(FileRecord& record, std::string_view description) {
  work_->Write(record, description);
}

Status DatabaseRebuild::Finish() {
  work_->Close();
  // Our own shared locks on the live files would make their replacement fail.
  live_store_.reset();
  live_records_.reset();
  return database_.MoveBack();
}

}  // namespace marlwick
