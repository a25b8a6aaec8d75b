#include "board/database_rebuild.h"

#include <algorithm>
#include <memory>

#include "common/file_helpers.h"

namespace marlwick {
namespace {

constexpr size_t kStoreBlock = 64 * 1024;

// The first `length` bytes of `live` into a new private `work`.
Status CopyPrefix(Env& env, const std::string& live, const std::string& work, uint64_t length) {
  std::unique_ptr<File> from, to;
  Status s = env.OpenFile(live, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &from);
  if (s.ok()) s = CreatePrivateFile(env, work, &to);
  std::string chunk;
  for (uint64_t at = 0; s.ok() && at < length; at += chunk.size()) {
    s = from->ReadAt(at, std::min<uint64_t>(kStoreBlock, length - at), &chunk);
    if (s.ok() && chunk.empty()) s = Status::Error(0, "The live file shrank: " + live);
    if (s.ok()) s = to->WriteAt(at, chunk);
  }
  return s.ok() ? to->Close() : s;
}

}  // namespace

Status DatabaseRebuild::Start() {
  Env& env = database_.env();
  Status s = database_.ClearWorkCopies();
  if (!s.ok()) return s;
  read_stamps_ = database_.ReadLiveStamps();
  s = RecordFileReader::Open(env, database_.live_records(), FileRecord::kSize, &live_records_);
  if (s.ok()) s = live_records_->Count(&record_count_);
  if (!s.ok() || !FileExists(env, database_.live_store())) return s;
  s = env.OpenFile(database_.live_store(), Access::kRead, Share::kDenyNone,
                   Disposition::kOpenExisting, &live_store_);
  if (s.ok()) s = live_store_->Size(&live_store_size_);
  if (s.ok()) store_reader_.emplace(*live_store_, kStoreBlock);
  return s;
}

Status DatabaseRebuild::ReadRecord(int64_t number, FileRecord* record) {
  return live_records_->ReadRecord(number, record);
}

Status DatabaseRebuild::ReadDescription(const FileRecord& record, std::string* description) {
  description->clear();
  if (live_store_ == nullptr) return Status::OK();
  // Bounded by the store's length taken at the start.
  std::optional<DescriptionSpan> span = DescriptionSpanOf(record, live_store_size_);
  return span ? store_reader_->Read(span->start, span->length, description) : Status::OK();
}

Status DatabaseRebuild::Keep(FileRecord& record, std::string_view description) {
  if (!work_) {
    FileRecord placed = record;
    placed.SetInt(FileRecordLayout::kDescOffset, static_cast<int32_t>(next_position_));
    placed.SetInt(FileRecordLayout::kDescLength, static_cast<int32_t>(description.size()));
    // The description was read from where the record points, so an equal record also means
    // an equal description in the same place.
    std::string live;
    if (kept_ < record_count_) {
      Status s = live_records_->Read(kept_ + 1, &live);
      if (!s.ok()) return s;
    }
    if (kept_ < record_count_ && placed.bytes() == live) {
      record = placed;
      ++kept_;
      next_position_ += static_cast<int64_t>(description.size());
      return Status::OK();
    }
    Status s = StartWorkCopies();
    if (!s.ok()) return s;
  }
  Status s = work_->Write(record, description);
  if (s.ok()) ++kept_;
  return s;
}

Status DatabaseRebuild::StartWorkCopies() {
  Env& env = database_.env();
  // Only the unchanged beginning is copied; the rest is written as the rebuild goes on.
  Status s = CopyPrefix(env, database_.live_records(), database_.work_records(),
                        static_cast<uint64_t>(kept_) * FileRecord::kSize);
  if (s.ok() && live_store_) {
    s = CopyPrefix(env, database_.live_store(), database_.work_store(),
                   static_cast<uint64_t>(next_position_ - 1));
  } else if (s.ok()) {
    s = CreatePrivateFile(env, database_.work_store());
  }
  if (!s.ok()) return s;
  return WorkCopyWriter::Open(env, database_.work_records(), database_.work_store(), &work_);
}

Status DatabaseRebuild::Finish(const PendingHatch& hatch) {
  if (!work_) {
    // Every record was kept as it was. Unchanged only when nothing follows them: no records
    // removed at the end, no cut record, no store bytes that no record points to.
    uint64_t records_size = 0;
    Status s = live_records_->Size(&records_size);
    if (!s.ok()) return s;
    bool unchanged = live_store_ && kept_ == record_count_ &&
                     records_size == static_cast<uint64_t>(kept_) * FileRecord::kSize &&
                     live_store_size_ == static_cast<uint64_t>(next_position_ - 1);
    if (unchanged) {
      left_as_it_was_ = true;
      return Status::OK();
    }
    s = StartWorkCopies();
    if (!s.ok()) return s;
  }
  Status s = work_->Close();
  if (!s.ok()) return s;
  // Our own shared locks on the live files would make their replacement fail.
  store_reader_.reset();
  live_store_.reset();
  live_records_.reset();
  return database_.MoveBack(hatch, read_stamps_);
}

}  // namespace marlwick
