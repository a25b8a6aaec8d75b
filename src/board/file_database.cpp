#include "board/file_database.h"

#include <memory>

#include "board/file_record.h"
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
  new_hatch_file_ = BoardFilePath(paths.TempPath, name_ + ".HAN");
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

Status FileDatabase::ProbeForScan() {
  Status s = FinishPendingMoveBack();
  if (s.ok()) s = DeliverWaitingEntries();
  if (s.ok()) s = ProbeLivePair();
  return s;
}

Status FileDatabase::ProbeLivePair() {
  Status s = ProbeFileLock(env_, live_records_);
  if (s.ok()) s = ProbeFileLock(env_, live_store_);
  return s;
}

Status FileDatabase::ClearWorkCopies() {
  if (Status s = FinishPendingMoveBack(); !s.ok()) {
    return s.Prefixed("The move back of database " + name_ +
                      " is unfinished and cannot be completed now: ");
  }
  Status s = DeleteIfPresent(env_, work_records_);
  return s.ok() ? DeleteIfPresent(env_, work_store_) : s;
}

Status FileDatabase::Empty(int64_t* records_removed) {
  *records_removed = -1;
  Status s = FinishPendingMoveBack();
  if (s.ok()) s = DeliverWaitingEntries();
  if (!s.ok()) return s;
  // Both files are held before either is emptied, so that a pair the board holds in part is
  // left whole.
  const std::string* paths[] = {&live_records_, &live_store_};
  std::unique_ptr<File> held[2];
  for (int i = 0; i < 2; ++i) {
    if (!FileExists(env_, *paths[i])) continue;
    s = env_.OpenFile(*paths[i], Access::kReadWrite, Share::kDenyReadWrite,
                      Disposition::kOpenExisting, &held[i]);
    if (!s.ok() && !s.not_found()) return s;
  }
  uint64_t size = 0;
  if (held[0]) {
    s = held[0]->Size(&size);
    if (s.ok()) s = held[0]->Truncate(0);
    if (s.ok()) s = held[0]->Close();
    if (!s.ok()) return s;
  } else if (s = CreateEmptyFileStatus(env_, live_records_, false); !s.ok()) {
    return s;
  }
  *records_removed = static_cast<int64_t>(size / FileRecord::kSize);
  if (held[1]) {
    s = held[1]->Truncate(0);
    if (s.ok()) s = held[1]->Close();
    return s;
  }
  return CreateEmptyFileStatus(env_, live_store_, false);
}

}  // namespace marlwick
