#include "board/database_rebuild.h"

#include <algorithm>
#include <memory>

#include "common/file_helpers.h"
#include "common/trap.h"

namespace marlwick {
namespace {

constexpr size_t kStoreBlock = 64 * 1024;

}  // namespace

DatabaseRebuild::DatabaseRebuild(FileDatabase& database) : database_(database) {
  Env& env = database.env();
  database.ClearWorkCopies();
  read_stamps_ = database.ReadLiveStamps();
  live_records_.emplace(env, database.live_records(), FileRecord::kSize);
  record_count_ = live_records_->Count();
  if (FileExists(env, database.live_store())) {
    ThrowIfFailed(env.OpenFile(database.live_store(), Access::kRead, Share::kDenyNone,
                               Disposition::kOpenExisting, &live_store_));
    ThrowIfFailed(live_store_->Size(&live_store_size_));
    store_reader_.emplace(*live_store_, kStoreBlock);
  }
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
  return store_reader_->Read(start, wanted);
}

void DatabaseRebuild::Keep(FileRecord& record, std::string_view description) {
  if (!work_) {
    FileRecord placed = record;
    placed.SetInt(FileRecordLayout::kDescOffset, static_cast<int32_t>(next_position_));
    placed.SetInt(FileRecordLayout::kDescLength, static_cast<int32_t>(description.size()));
    // The description was read from where the record points, so an equal record also means
    // an equal description in the same place.
    if (kept_ < record_count_ && placed.bytes() == live_records_->Read(kept_ + 1)) {
      record = placed;
      ++kept_;
      next_position_ += static_cast<int64_t>(description.size());
      return;
    }
    StartWorkCopies();
  }
  work_->Write(record, description);
  ++kept_;
}

void DatabaseRebuild::StartWorkCopies() {
  Env& env = database_.env();
  // Only the unchanged beginning is copied; the rest is written as the rebuild goes on.
  auto copy_prefix = [&env](const std::string& live, const std::string& work, uint64_t length) {
    std::unique_ptr<File> from, to;
    ThrowIfFailed(
        env.OpenFile(live, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &from));
    ThrowIfFailed(CreatePrivateFile(env, work, &to));
    std::string chunk;
    for (uint64_t at = 0; at < length; at += chunk.size()) {
      ThrowIfFailed(from->ReadAt(at, std::min<uint64_t>(kStoreBlock, length - at), &chunk));
      if (chunk.empty()) throw ProcedureFailure("The live file shrank: " + live);
      ThrowIfFailed(to->WriteAt(at, chunk));
    }
    ThrowIfFailed(to->Close());
  };
  copy_prefix(database_.live_records(), database_.work_records(),
              static_cast<uint64_t>(kept_) * FileRecord::kSize);
  if (live_store_) {
    copy_prefix(database_.live_store(), database_.work_store(),
                static_cast<uint64_t>(next_position_ - 1));
  } else {
    std::unique_ptr<File> store;
    ThrowIfFailed(CreatePrivateFile(env, database_.work_store(), &store));
    ThrowIfFailed(store->Close());
  }
  work_.emplace(env, database_.work_records(), database_.work_store());
}

Status DatabaseRebuild::Finish(const PendingHatch& hatch) {
  if (!work_) {
    // Every record was kept as it was. Unchanged only when nothing follows them: no records
    // removed at the end, no cut record, no store bytes that no record points to.
    bool unchanged = live_store_ && kept_ == record_count_ &&
                     live_records_->Size() == static_cast<uint64_t>(kept_) * FileRecord::kSize &&
                     live_store_size_ == static_cast<uint64_t>(next_position_ - 1);
    if (unchanged) {
      left_as_it_was_ = true;
      return Status::OK();
    }
    StartWorkCopies();
  }
  work_->Close();
  // Our own shared locks on the live files would make their replacement fail.
  store_reader_.reset();
  live_store_.reset();
  live_records_.reset();
  return database_.MoveBack(hatch, read_stamps_);
}

}  // namespace marlwick
