#include "board/file_database.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "board/file_record.h"
#include "board/marker_formats.h"
#include "common/board_paths.h"
#include "common/error_log.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

constexpr size_t kCompareChunk = 64 * 1024;

struct Replacement {
  const std::string& work;
  const std::string& live;
  std::string file_name;
  uint64_t read_stamp;
};

// The store goes first: when a directory scan only appended, a new store beside the old
// record file is still a consistent pair, should a run end between the two renames.
std::vector<Replacement> Replacements(const FileDatabase& database,
                                      const LivePairStamps& read = {}) {
  return {
      {database.work_store(), database.live_store(), database.name() + ".BIN", read.store},
      {database.work_records(), database.live_records(), database.name() + ".DAT", read.records}};
}

// A missing or unreadable file never counts as equal.
bool SameContent(Env& env, const std::string& a, const std::string& b) {
  std::unique_ptr<File> first, second;
  if (!env.OpenFile(a, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &first).ok() ||
      !env.OpenFile(b, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &second).ok()) {
    return false;
  }
  uint64_t size = 0, other_size = 0;
  if (!first->Size(&size).ok() || !second->Size(&other_size).ok() || size != other_size) {
    return false;
  }
  std::string chunk, other_chunk;
  for (uint64_t at = 0; at < size; at += kCompareChunk) {
    if (!first->ReadAt(at, kCompareChunk, &chunk).ok() ||
        !second->ReadAt(at, kCompareChunk, &other_chunk).ok() || chunk != other_chunk) {
      return false;
    }
  }
  return true;
}

// `length` bytes of a file from `offset`; false when the file has fewer.
bool ReadPart(Env& env, const std::string& path, uint64_t offset, size_t length,
              std::string* content) {
  std::unique_ptr<File> file;
  return env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file)
             .ok() &&
         file->ReadAt(offset, length, content).ok() && content->size() == length;
}

// A file this program wrote for itself, read back only when it is still its own
// (File::CheckPrivate) and no longer than this program writes it.
Status ReadOwnFile(Env& env, const std::string& path, size_t limit, std::string* content) {
  content->clear();
  std::unique_ptr<File> file;
  uint64_t size = 0;
  Status s = env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file);
  if (s.ok()) s = file->CheckPrivate();
  if (s.ok()) s = file->Size(&size);
  if (s.ok() && size > limit) s = Status::Error(0, "Larger than Marlwick writes it: " + path);
  if (s.ok()) s = file->ReadAt(0, static_cast<size_t>(size), content);
  return s;
}

// A file of the database's in TempPath that is not as this program wrote it, or cannot be
// read back: nothing it names is used, and the database waits until the sysop removes it.
Status NotOurs(const std::string& file, const Status& why) {
  return why.As(Status::Kind::kUntrusted)
      .Prefixed("Remove " + file + " to let the database be updated: ");
}

// A database's NAME.MOV at `path`. One that cannot be read is not trusted either: it would
// hold the database for good.
Status ReadMoveMarker(Env& env, const std::string& path, const std::string& database,
                      MoveMarker* marker) {
  std::string content;
  Status s = ReadOwnFile(env, path, kMoveMarkerLimit, &content);
  if (!s.ok()) return NotOurs(path, s);
  if (!ParseMoveMarker(content, database, marker)) {
    return NotOurs(path, Status::Error(0, "Holds lines Marlwick does not write there: " + path));
  }
  return Status::OK();
}

// A missing NAME.SPO is no progress; one that is not this program's own is untrusted.
Status ReadSpoolProgress(Env& env, const std::string& path, SpoolProgress* progress) {
  *progress = SpoolProgress();
  std::string content;
  Status s = ReadOwnFile(env, path, kSpoolProgressLimit, &content);
  if (s.not_found()) return Status::OK();
  if (!s.ok()) return NotOurs(path, s);
  *progress = ParseSpoolProgress(content);
  return Status::OK();
}

}  // namespace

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

Status FileDatabase::Empty(int64_t* records_removed, const KeepBeforeEmptying& keep) {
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
  if (keep) {
    if (s = keep(held[0].get(), held[1].get()); !s.ok()) return s;
  }
  uint64_t size = 0;
  if (held[0]) {
    s = held[0]->Size(&size);
    if (s.ok()) s = held[0]->Truncate(0);
    // Emptied: the records are gone whatever follows.
    if (s.ok()) *records_removed = static_cast<int64_t>(size / FileRecord::kSize);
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

bool FileDatabase::MoveBackPending() { return FileExists(env_, move_marker_); }

bool FileDatabase::EntriesWaiting() { return FileExists(env_, hatch_file_); }

Status FileDatabase::MoveBack(const PendingHatch& hatch, const LivePairStamps& read) {
  std::vector<std::string> named;
  std::vector<FileReplacement> pending;
  for (const Replacement& replacement : Replacements(*this, read)) {
    if (SameContent(env_, replacement.work, replacement.live)) {
      DeleteFileIfExists(env_, replacement.work);
    } else {
      pending.push_back({replacement.work, replacement.live, replacement.read_stamp});
      named.push_back(replacement.file_name);
    }
  }
  if (pending.empty() && hatch.empty()) return Status::OK();
  if (!hatch.empty()) {
    std::string waiting_spool, waiting;
    Status s = WaitingEntries(&waiting_spool, &waiting);
    // Entries that wait for the other spool (the board's hatch setting changed meanwhile) go
    // there first: the new ones never carry them into a spool they were not meant for.
    if (s.ok() && !waiting_spool.empty() && waiting_spool != hatch.spool) {
      s = Deliver(waiting_spool, waiting);
      if (!s.ok()) {
        s = s.Prefixed("Network entries wait for " + waiting_spool +
                       ", and this run's entries for " + hatch.spool + " cannot join them: ");
      }
      waiting.clear();
    }
    if (s.ok()) {
      s = WriteDurably(env_, new_hatch_file_,
                       HatchFileContent(hatch.spool, waiting + hatch.entries));
    }
    if (!s.ok()) return s;
  }
  Status written = WriteMoveMarker(MoveMarkerContent(named, hatch.empty() ? "" : hatch.spool));
  if (!written.ok()) {
    DeleteFileIfExists(env_, new_hatch_file_);
    return written;
  }
  Status replaced = pending.empty() ? Status::OK() : env_.ReplaceFiles(pending);
  if (!replaced.ok()) {
    // A failed swap leaves the live pair as it was, unless a live file could not be put
    // back: that one already holds its new content, and the pair is completed now or, with
    // the marker, by the next probe.
    bool torn = std::any_of(pending.begin(), pending.end(),
                            [&](const auto& r) { return SameContent(env_, r.source, r.target); });
    if (torn) {
      if (!FinishPendingMoveBack().ok()) return replaced;
      OfferWaitingEntries();
      return Status::OK();
    }
    DeleteFileIfExists(env_, move_marker_);
    DeleteFileIfExists(env_, new_hatch_file_);
    // Held by the board: the database is left alone, and nothing of this scan stays behind.
    if (replaced.sharing_violation()) {
      for (const FileReplacement& r : pending) DeleteFileIfExists(env_, r.source);
    }
    return replaced;
  }
  // The records are in place: their entries join the waiting ones. Should that fail, the
  // marker keeps them for the next probe, and the records stay counted as placed.
  if (!hatch.empty()) {
    if (Status committed = CommitNewEntries(); !committed.ok()) {
      LogFailure(context_, "MoveBack", "modMarlwick",
                 "The network entries of database " + name_ +
                     " wait in TempPath for the next run: " + committed.message());
      return Status::OK();
    }
  }
  DeleteFileIfExists(env_, move_marker_);
  OfferWaitingEntries();
  return Status::OK();
}

void FileDatabase::OfferWaitingEntries() {
  // The probe before the scan found them trusted; a file planted since is named.
  if (Status s = DeliverWaitingEntries(); !s.ok()) {
    LogFailure(context_, "MoveBack", "modMarlwick", "Database " + name_ + ": " + s.message());
  }
}

Status FileDatabase::CommitNewEntries() {
  // A spool offset kept for the waiting entries still holds: they begin the new file.
  return env_.ReplaceFile(new_hatch_file_, hatch_file_);
}

Status FileDatabase::WaitingEntries(std::string* spool, std::string* entries) {
  spool->clear();
  entries->clear();
  if (!FileExists(env_, hatch_file_)) {
    // Left by a run ended after it removed the entries it had delivered: it belongs to none
    // that wait now, and must not count for the next ones.
    return DeleteIfPresent(env_, spool_offset_file_);
  }
  SpoolProgress progress;
  if (Status s = ReadSpoolProgress(env_, spool_offset_file_, &progress); !s.ok()) return s;
  if (progress.delivered) {
    // An ended run delivered them and was removing them: they wait no more.
    Status s = DeleteIfPresent(env_, hatch_file_);
    return s.ok() ? DeleteIfPresent(env_, spool_offset_file_) : s;
  }
  std::string content;
  Status s = ReadOwnFile(env_, hatch_file_, kHatchFileLimit, &content);
  if (s.not_found()) return Status::OK();  // delivered meanwhile
  if (s.ok() && !ParseHatchFile(content, spool, entries)) {
    s = Status::Error(0, "Not a file of waiting network entries: " + hatch_file_);
  }
  return s.ok() ? s : NotOurs(hatch_file_, s);
}

Status FileDatabase::DeliverWaitingEntries() {
  std::string spool, entries;
  Status s = WaitingEntries(&spool, &entries);
  if (s.ok() && !spool.empty()) s = Deliver(spool, entries);
  if (s.ok() || s.untrusted()) return s;
  std::string reported = spool.empty() ? hatch_file_ : spool;
  if (!context_.reported_once.insert(reported).second) return Status::OK();
  LogFailure(context_, "MoveBack", "modMarlwick",
             "Network entries wait for " + reported +
                 ", which cannot take them; they are hatched when it can: " + s.message());
  return Status::OK();
}

Status FileDatabase::Deliver(const std::string& spool, const std::string& entries) {
  std::string path = BoardFilePath(context_.SysPaths.DataPath, spool);
  FileAttributes attributes;
  uint64_t size = env_.GetAttributes(path, &attributes).ok() ? attributes.size : 0;
  // What an ended try wrote where it kept that the entries go: all of them (perhaps with
  // others' entries after them), or the beginning of them when it ended inside the write and
  // nothing came after, which is then completed. A spool the board has emptied since holds
  // none of them.
  SpoolProgress progress;
  if (Status s = ReadSpoolProgress(env_, spool_offset_file_, &progress); !s.ok()) return s;
  std::optional<uint64_t> written_at = progress.written_at;
  std::string there;
  size_t done = 0;
  if (written_at && *written_at <= size &&
      ReadPart(env_, path, *written_at,
               static_cast<size_t>(std::min<uint64_t>(size - *written_at, entries.size())),
               &there)) {
    if (there.compare(0, entries.size(), entries) == 0) {
      done = entries.size();
    } else if (there.size() < entries.size() && entries.compare(0, there.size(), there) == 0) {
      done = there.size();
    }
  }
  std::string rest = entries.substr(done);
  Status s;
  if (!rest.empty()) {
    // Where the entries go is on disk before they go there, so that a try ended right after
    // writing them does not write them again while the spool still holds them.
    uint64_t at = size - done;
    s = WriteDurably(env_, spool_offset_file_, SpoolProgressContent(at));
    if (s.ok()) s = AppendToSpool(env_, context_.SysPaths, spool, rest);
  }
  // Marked delivered once the spool is flushed: from here on they are never written again,
  // whatever the board does with its spool.
  if (s.ok() && FileExists(env_, spool_offset_file_)) s = MarkDelivered();
  if (!s.ok()) return s;
  if (Status removed = DeleteIfPresent(env_, hatch_file_); !removed.ok()) return removed;
  DeleteFileIfExists(env_, spool_offset_file_);
  return Status::OK();
}

Status FileDatabase::MarkDelivered() {
  std::unique_ptr<File> file;
  Status s = env_.OpenFile(spool_offset_file_, Access::kAppend, Share::kDenyNone,
                           Disposition::kOpenExisting, &file);
  if (s.ok()) s = file->Append(SpoolDeliveredLine());
  if (s.ok()) s = file->Sync();
  if (s.ok()) s = file->Close();
  return s;
}

Status FileDatabase::FinishPendingMoveBack() {
  if (!FileExists(env_, move_marker_)) {
    // New entries no complete marker names were never added to the database.
    DeleteFileIfExists(env_, new_hatch_file_);
    return Status::OK();
  }
  MoveMarker marker;
  Status s = ReadMoveMarker(env_, move_marker_, name_, &marker);
  if (!s.ok()) return s;
  // An incomplete marker was being written when the run ended: no live file was touched yet.
  if (marker.complete) {
    std::vector<FileReplacement> remaining;
    for (const Replacement& replacement : Replacements(*this)) {
      bool named = std::find(marker.files.begin(), marker.files.end(), replacement.file_name) !=
                   marker.files.end();
      // A named work copy that is gone was put in place before the run ended.
      if (named && FileExists(env_, replacement.work)) {
        remaining.push_back({replacement.work, replacement.live});
      }
    }
    if (!remaining.empty()) {
      s = env_.ReplaceFiles(remaining);
      // The layer takes only this program's own work copies in place of live files.
      if (s.untrusted()) return NotOurs(move_marker_, s);
      if (!s.ok()) return s;
    }
    if (marker.hatches && FileExists(env_, new_hatch_file_)) {
      s = CommitNewEntries();
      if (s.untrusted()) return NotOurs(move_marker_, s);
      if (!s.ok()) return s;
    }
  }
  DeleteFileIfExists(env_, new_hatch_file_);
  return DeleteIfPresent(env_, move_marker_);
}

Status FileDatabase::WriteMoveMarker(const std::string& content) {
  return WriteDurably(env_, move_marker_, content);
}

}  // namespace marlwick
