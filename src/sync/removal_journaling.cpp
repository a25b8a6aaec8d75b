/*
 * Supports the database scan's removals through the removal journal. It names why a record goes
 * and copies a whole database into the journal before that database is emptied. It takes those
 * entries back when the emptying is not applied, and words the warning for a database that lost
 * every record. JournalEveryRecord reads the record file in blocks and adds each record with its
 * description from the store.
 */
#include "sync/removal_journaling.h"

namespace marlwick {
namespace {

using F = FileRecordLayout;

// Records read from the record file at a time.
constexpr uint64_t kRecordsPerRead = 256;

}  // namespace

RemovalReason ReasonForRemoving(const FileRecord& record) {
  // A blank file name wins over the offline flag when both hold.
  if (Trim(record.Text(F::kFileName)).empty()) return RemovalReason::kNoFileName;
  // An offline record goes only with DeleteOffline on.
  if (record.Int(F::kOffline) == 1) return RemovalReason::kOfflineDeleted;
  return RemovalReason::kFileGone;
}

Status JournalEveryRecord(RemovalJournal& journal, const std::string& db_name, File* records,
                          File* store, std::vector<uint64_t>* ids) {
  // With no record file there is nothing to journal, and ids stays as it was.
  if (records == nullptr) return Status::OK();
  uint64_t records_size = 0, store_size = 0;
  Status s = records->Size(&records_size);
  if (s.ok() && store != nullptr) s = store->Size(&store_size);
  // Integer division drops any partial record at the end of the file.
  uint64_t count = records_size / FileRecord::kSize;
  for (uint64_t first = 0; s.ok() && first < count; first += kRecordsPerRead) {
    // The last block may be short: with 600 records, the reads cover 256, 256 and then 88.
    uint64_t n = std::min(kRecordsPerRead, count - first);
    std::string block;
    s = records->ReadAt(first * FileRecord::kSize, static_cast<size_t>(n * FileRecord::kSize),
                        &block);
    for (uint64_t i = 0; s.ok() && i < n; ++i) {
      JournalRemoval removal;
      removal.reason = RemovalReason::kDirectoryGone;
      removal.database = db_name;
      removal.record = FileRecord::FromBytes(
          std::string_view(block).substr(static_cast<size_t>(i * FileRecord::kSize)));
      // store_size stays 0 when there is no store, and the span is judged against it. A record
      // without a span keeps an empty description.
      if (auto span = DescriptionSpanOf(removal.record, store_size)) {
        s = store->ReadAt(span->start, span->length, &removal.description);
      }
      if (s.ok()) s = journal.Add(&removal);
      // An id is recorded only after its Add succeeded. A failure stops both loops, leaving the
      // ids gathered so far.
      if (s.ok()) ids->push_back(removal.id);
    }
  }
  return s;
}

void WithdrawRemovals(RemovalJournal& journal, const std::vector<uint64_t>& ids) {
  for (uint64_t id : ids) journal.Retire(id, RetireReason::kNotApplied);
  journal.Flush();
}

std::string LostDatabaseText(const std::string& program, const std::string& db_name,
                             int64_t records, const std::string& directory) {
  // One record gives "its one record … puts it back"; 3 give "all its 3 records … puts them back".
  std::string lost =
      records == 1 ? "its one record" : "all its " + std::to_string(records) + " records";
  return "database " + db_name + " lost " + lost + " (directory " + directory +
         " missing or empty); `" + program + " --restore " + db_name + "` puts " +
         (records == 1 ? "it" : "them") + " back";
}

}  // namespace marlwick
