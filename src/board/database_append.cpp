/*
 * Stages one database's additions: Start clears stale work copies, makes sure both live files
 * exist, takes their stamps and opens the live records; the first Append copies the live pair to
 * work copies that every Append writes to; Finish releases the reader and, only when copies exist,
 * closes them and passes the Start stamps to MoveBack.
 */
#include "board/database_append.h"

#include <utility>

#include "common/file_helpers.h"

namespace marlwick {

Status DatabaseAppend::Start() {
  Env& env = database_.env();
  Status s = database_.ClearWorkCopies();
  if (!s.ok()) return s;
  for (const std::string& live : {database_.live_records(), database_.live_store()}) {
    // Never truncating: the board may have created the file since it was found missing.
    s = CreateEmptyFileStatus(env, live, false);
    if (!s.ok()) return s;
  }
  // Taken before the open below, so MoveBack compares against the pair as it was first read.
  read_stamps_ = database_.ReadLiveStamps();
  return RecordFileReader::Open(env, database_.live_records(), FileRecord::kSize, &live_records_);
}

Status DatabaseAppend::ReadLiveRecord(int64_t number, FileRecord* record) {
  return live_records_->ReadRecord(number, record);
}

Status DatabaseAppend::Append(FileRecord& record, std::string_view description) {
  Status s = StartWorkCopies();
  return s.ok() ? work_->Write(record, description) : s;
}

Status DatabaseAppend::Finish(const PendingHatch& hatch) {
  live_records_.reset();
  if (!work_) return Status::OK();
  Status s = work_->Close();
  return s.ok() ? database_.MoveBack(hatch, read_stamps_) : s;
}

Status DatabaseAppend::StartWorkCopies() {
  // Work copies are made once; later Appends reuse them.
  if (work_) return Status::OK();
  Env& env = database_.env();
  for (const auto& [live, work] : {std::pair{database_.live_records(), database_.work_records()},
                                   std::pair{database_.live_store(), database_.work_store()}}) {
    // A live file the board removed since Start is started empty.
    Status s;
    if (FileExists(env, live)) {
      s = env.CopyFile(live, work);
    } else {
      s = CreatePrivateFile(env, work);
    }
    if (!s.ok()) return s;
  }
  return WorkCopyWriter::Open(env, database_.work_records(), database_.work_store(), &work_);
}

}  // namespace marlwick
