#include "board/database_append.h"

#include <utility>

#include "common/file_helpers.h"
#include "common/trap.h"

namespace marlwick {

DatabaseAppend::DatabaseAppend(FileDatabase& database) : database_(database) {
  Env& env = database.env();
  database.ClearWorkCopies();
  bool pair_whole =
      FileExists(env, database.live_records()) && FileExists(env, database.live_store());
  if (database.previewing() && !pair_whole) {
    // A preview creates no live file: its work copies start as the files a run would create,
    // and the names the database holds are read from them.
    StartWorkCopies();
    live_records_.emplace(env, database.work_records(), FileRecord::kSize);
    return;
  }
  for (const std::string& live : {database.live_records(), database.live_store()}) {
    // Never truncating: the board may have created the file since it was found missing.
    if (!CreateEmptyFile(env, live, false)) {
      throw ProcedureFailure("Cannot create " + live);
    }
  }
  read_stamps_ = database.ReadLiveStamps();
  live_records_.emplace(env, database.live_records(), FileRecord::kSize);
}

FileRecord DatabaseAppend::ReadLiveRecord(int64_t number) {
  return FileRecord::FromBytes(live_records_->Read(number));
}

void DatabaseAppend::Append(FileRecord& record, std::string_view description) {
  StartWorkCopies();
  work_->Write(record, description);
}

Status DatabaseAppend::Finish(const PendingHatch& hatch) {
  live_records_.reset();
  if (!work_) return Status::OK();
  work_->Close();
  return database_.MoveBack(hatch, read_stamps_);
}

void DatabaseAppend::StartWorkCopies() {
  if (work_) return;
  Env& env = database_.env();
  for (const auto& [live, work] : {std::pair{database_.live_records(), database_.work_records()},
                                   std::pair{database_.live_store(), database_.work_store()}}) {
    // Only a preview's run finds a live file missing here: it did not create it.
    if (FileExists(env, live)) {
      ThrowIfFailed(env.CopyFile(live, work));
    } else {
      std::unique_ptr<File> empty;
      ThrowIfFailed(CreatePrivateFile(env, work, &empty));
      ThrowIfFailed(empty->Close());
    }
  }
  work_.emplace(env, database_.work_records(), database_.work_store());
}

}  // namespace marlwick
