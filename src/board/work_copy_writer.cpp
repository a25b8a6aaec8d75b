/*
 * Appends records and their descriptions to a database's two work copies, holding both in memory
 * and writing them out in blocks. Open reads the current sizes of both files to find where
 * appending starts. Each Write stamps the record with its description's position and length, then
 * queues both. WriteHeld writes the queued bytes at the tracked offsets, store first. Close writes
 * the rest, then syncs and closes both files.
 */
#include "board/work_copy_writer.h"

#include <limits>

namespace marlwick {

Status WorkCopyWriter::Open(Env& env, const std::string& records_path,
                            const std::string& store_path, std::optional<WorkCopyWriter>* writer) {
  writer->reset();
  std::unique_ptr<File> records, store;
  uint64_t records_size = 0, store_size = 0;
  Status s = env.OpenFile(records_path, Access::kWrite, Share::kDenyNone,
                          Disposition::kOpenExisting, &records);
  if (s.ok()) {
    s = env.OpenFile(store_path, Access::kWrite, Share::kDenyNone, Disposition::kOpenExisting,
                     &store);
  }
  if (s.ok()) s = records->Size(&records_size);
  if (s.ok()) s = store->Size(&store_size);
  if (s.ok()) writer->emplace(std::move(records), std::move(store), records_size, store_size);
  return s;
}

WorkCopyWriter::WorkCopyWriter(std::unique_ptr<File> records, std::unique_ptr<File> store,
                               uint64_t records_size, uint64_t store_size)
    : records_(std::move(records)),
      store_(std::move(store)),
      // The next record goes over the bytes of a cut last record, if there is one.
      next_record_(records_size / FileRecord::kSize),
      next_position_(static_cast<int64_t>(store_size) + 1),
      held_record_start_(next_record_ * FileRecord::kSize),
      held_store_start_(store_size) {}

Status WorkCopyWriter::Write(FileRecord& record, std::string_view description) {
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  // Checked before anything changes, so a failing Write leaves the record, the counters and the
  // held bytes as they were.
  if (next_position_ > kLimit || static_cast<int64_t>(description.size()) > kLimit) {
    return Status::Error(0, "Description store would pass 2 GB");
  }
  record.SetInt(FileRecordLayout::kDescOffset, static_cast<int32_t>(next_position_));
  record.SetInt(FileRecordLayout::kDescLength, static_cast<int32_t>(description.size()));
  held_records_ += record.bytes();
  held_store_ += description;
  ++next_record_;
  next_position_ += static_cast<int64_t>(description.size());
  if (held_records_.size() + held_store_.size() >= kHeldBytes) return WriteHeld();
  return Status::OK();
}

Status WorkCopyWriter::WriteHeld() {
  Status s;
  if (!held_store_.empty()) s = store_->WriteAt(held_store_start_, held_store_);
  if (s.ok() && !held_records_.empty()) s = records_->WriteAt(held_record_start_, held_records_);
  // On failure the start offsets and held bytes stay as they were.
  if (!s.ok()) return s;
  held_store_start_ += held_store_.size();
  held_record_start_ += held_records_.size();
  held_store_.clear();
  held_records_.clear();
  return Status::OK();
}

Status WorkCopyWriter::Close() {
  Status s = WriteHeld();
  if (s.ok()) s = store_->Sync();
  if (s.ok()) s = store_->Close();
  if (s.ok()) s = records_->Sync();
  if (s.ok()) s = records_->Close();
  return s;
}

}  // namespace marlwick
