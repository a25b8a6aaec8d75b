#include "board/file_database.h"

#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/text_encoding.h"

namespace marlwick {

FileDatabase::FileDatabase(RunContext& context, std::string_view name)
    : context_(context), env_(context.env), name_(UpperCase(Trim(name))) {
  const SysPathsRecord& paths = context.SysPaths;
  live_records_ = BoardFilePath(paths.FileDbPath, name_ + ".DAT");
  live_store_ = BoardFilePath(paths.FileDbPath, name_ + ".BIN");
  network_marker_ = BoardFilePath(paths.FileDbPath, name_ + ".NET");
  work_records_ = BoardFilePath(paths.TempPath, name_ + ".DAT");
  work_store_ = BoardFilePath(paths.TempPath, name_ + ".BIN");
  move_marker_ = BoardFilePath(paths.TempPath, name_ + ".MOV");
  hatch_file_ = BoardFilePath(paths.TempPath, name_ + ".HAT");
  spool_offset_file_ = BoardFilePath(paths.TempPath, name_ + ".SPO");
}

LivePairStamps FileDatabase::ReadLiveStamps() {
  LivePairStamps stamps;
  FileAttributes records, store;
  if (env_.GetAttributes(live_records_, &records).ok()) stamps.records = records.change_stamp;
  if (env_.GetAttributes(live_store_, &store).ok()) stamps.store = store.change_stamp;
  stamps.settled = records.stamp_settled && store.stamp_settled;
  return stamps;
}

bool FileDatabase::ReadyForScan() {
  return FinishPendingMoveBack() && !IsFileLocked(env_, live_records_);
}

void FileDatabase::ClearWorkCopies() {
  if (!FinishPendingMoveBack()) {
    throw ProcedureFailure(
        "The move back of database " + name_ +
        " is unfinished: a live file is held by another program, or its network entries "
        "cannot reach the spool");
  }
  DeleteFileIfExists(env_, work_records_);
  DeleteFileIfExists(env_, work_store_);
}

bool FileDatabase::Empty() {
  if (previewing()) return true;
  if (!FinishPendingMoveBack()) return false;
  bool records_emptied = CreateEmptyFile(env_, live_records_, true);
  bool store_emptied = CreateEmptyFile(env_, live_store_, true);
  return records_emptied && store_emptied;
}

}  // namespace marlwick
