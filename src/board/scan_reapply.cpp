#include "board/scan_reapply.h"

#include "board/database_rebuild.h"
#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {

Status ReapplyScanResult(FileDatabase& database, const ScanResult& result) {
  DatabaseRebuild rebuild(database);
  for (int64_t number = 1; number <= rebuild.RecordCount(); ++number) {
    FileRecord record = rebuild.ReadRecord(number);
    std::string key = UpperCase(Trim(record.Text(FileRecordLayout::kFileName)));
    if (result.removed.count(key) == 0) rebuild.Keep(record, rebuild.ReadDescription(record));
  }
  PendingHatch hatch;
  for (const AddedFile& added : result.added) {
    FileRecord record = added.record;
    rebuild.Keep(record, added.description);
    if (result.hatch) hatch.Add(record, added.description, result.validate_hatch);
  }
  Status moved = rebuild.Finish(hatch);
  if (moved.changed()) {
    return Status::Error(0, "Database " + database.name() +
                                " was changed by another program twice while it was worked on;"
                                " it is left for the next run");
  }
  return moved;
}

}  // namespace marlwick
