#include "board/database_append.h"

#include "common/file_helpers.h"
#include "common/trap.h"

namespace marlwick {

DatabaseAppend::DatabaseAppend(FileDatabase& database) : database_(database) {
  Env& env = database.env();
  database.ClearWorkCopies();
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
  ThrowIfFailed(env.CopyFile(database_.live_records(), database_.work_records()));
  ThrowIfFailed(env.CopyFile(database_.live_store(), database_.work_store()));
  work_.emplace(env, database_.work_records(), database_.work_store(), false);
}

}  // namespace marlwick
