/*
 * Replays a scan's result through a DatabaseRebuild. Live records are copied except those matched
 * by hash against the scan's removal counts. The scan's added records follow unless their key is
 * already present. The hatch of the placed files then goes to Finish.
 */
#include "board/scan_reapply.h"

#include <unordered_set>

#include "board/database_rebuild.h"
#include "platform/fnv1a.h"

namespace marlwick {

PendingHatch HatchOf(const ScanResult& result) {
  PendingHatch hatch;
  if (!result.hatch) return hatch;
  for (const AddedFile& added : result.added) {
    hatch.Add(added.record, added.description, result.validate_hatch);
  }
  return hatch;
}

uint64_t RemovedRecordHash(const FileRecord& record) {
  Fnv1a hash;
  hash.AddBytes(record.bytes());
  return hash.value();
}

Status ReapplyScanResult(FileDatabase& database, ScanResult* result) {
  DatabaseRebuild rebuild(database);
  Status s = rebuild.Start();
  std::unordered_set<std::string> keys;
  std::unordered_map<uint64_t, int64_t> removed;
  for (int64_t number = 1; s.ok() && number <= rebuild.RecordCount(); ++number) {
    FileRecord record;
    s = rebuild.ReadRecord(number, &record);
    if (!s.ok()) break;
    uint64_t hash = RemovedRecordHash(record);
    // Each hash drops only as many records as its count: with {h: 2} and three live records of
    // hash h, the first two go and the third is kept.
    if (auto left = result->removed.find(hash); left != result->removed.end() && left->second > 0) {
      --left->second;
      ++removed[hash];
      continue;
    }
    std::string description;
    s = rebuild.ReadDescription(record, &description);
    if (s.ok()) s = rebuild.Keep(record, description);
    keys.insert(FileKeyOf(record));
  }
  std::vector<AddedFile> placed;
  for (AddedFile& added : result->added) {
    if (!s.ok()) break;
    // The board may have added the same file meanwhile: one record for it, the board's.
    if (!keys.insert(FileKeyOf(added.record)).second) continue;
    s = rebuild.Keep(added.record, added.description);
    placed.push_back(std::move(added));
  }
  if (!s.ok()) return s;
  // Narrowed only after every step succeeded; a failure returns before this point.
  result->added = std::move(placed);
  result->removed = std::move(removed);
  // Built after `added` was narrowed, so only placed files are hatched.
  PendingHatch hatch = HatchOf(*result);
  Status moved = rebuild.Finish(hatch);
  if (moved.changed()) {
    return Status::Error(0, "Database " + database.name() +
                                " was changed by another program twice while it was worked on;"
                                " it is left for the next run");
  }
  return moved;
}

}  // namespace marlwick
