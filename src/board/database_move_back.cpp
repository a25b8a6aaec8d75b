#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "board/file_database.h"  // the move back of FileDatabase lives here
#include "common/board_paths.h"
#include "common/error_log.h"
#include "common/file_helpers.h"
#include "common/text.h"

namespace marlwick {
namespace {

// The marker lists the file names still to be replaced, one per line, and ends with this
// line: a marker without it was cut short before any live file was touched.
constexpr char kMarkerEnd[] = "END";
// A marker line that says NAME.HAN's entries join the waiting ones once the pair is in place.
constexpr char kHatchLine[] = "HATCH ";
constexpr size_t kMarkerLimit = 4096;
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

// Writes a file this program alone uses and flushes it to disk before the swap relies on it.
Status WriteDurably(Env& env, const std::string& path, const std::string& content) {
  std::unique_ptr<File> file;
  Status s =
      env.OpenFile(path, Access::kWrite, Share::kDenyNone, Disposition::kCreateAlways, &file);
  if (s.ok()) s = file->WriteAt(0, content);
  if (s.ok()) s = file->Sync();
  if (s.ok()) s = file->Close();
  if (!s.ok()) DeleteFileIfExists(env, path);
  return s;
}

// `length` bytes of a file from `offset`; false when the file has fewer.
bool ReadPart(Env& env, const std::string& path, uint64_t offset, size_t length,
              std::string* content) {
  std::unique_ptr<File> file;
  return env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file)
             .ok() &&
         file->ReadAt(offset, length, content).ok() && content->size() == length;
}

Status ReadWholeFile(Env& env, const std::string& path, std::string* content) {
  std::unique_ptr<File> file;
  uint64_t size = 0;
  Status s = env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file);
  if (s.ok()) s = file->Size(&size);
  if (s.ok()) s = file->ReadAt(0, static_cast<size_t>(size), content);
  return s;
}

// NAME.HAT and NAME.HAN: the spool's file name on the first line, then the entries. Only the
// two spools of DataPath are ever named there.
std::string HatchFileContent(const std::string& spool, const std::string& entries) {
  return spool + kCrLf + entries;
}

bool ParseHatchFile(const std::string& content, std::string* spool, std::string* entries) {
  size_t end = content.find(kCrLf);
  if (end == std::string::npos) return false;
  *spool = content.substr(0, end);
  if (*spool != kSpoolFileName && *spool != kValidateFileName) return false;
  *entries = content.substr(end + 2);
  return true;
}

// NAME.SPO: where the entries go in the spool, then "END"; "DELIVERED" follows once the spool
// holds them all and is flushed.
constexpr char kDeliveredLine[] = "DELIVERED";

struct SpoolProgress {
  std::optional<uint64_t> written_at;  // where an earlier try was putting the entries
  bool delivered = false;
};

SpoolProgress ReadSpoolProgress(Env& env, const std::string& path) {
  SpoolProgress progress;
  std::string content;
  if (!ReadWholeFile(env, path, &content).ok()) return progress;
  std::vector<std::string> lines;
  SplitString(kCrLf, content, lines);
  // An offset without its end line was being written: the entries had not gone yet.
  if (lines.size() < 2 || lines[1] != kMarkerEnd) return progress;
  progress.written_at = std::strtoull(lines[0].c_str(), nullptr, 10);
  progress.delivered = lines.size() >= 3 && lines[2] == kDeliveredLine;
  return progress;
}

}  // namespace

Status FileDatabase::MoveBack(const PendingHatch& hatch, const LivePairStamps& read) {
  if (previewing()) {
    // Deleted at once, so that a preview never holds more than one database's copies.
    DeleteFileIfExists(env_, work_records_);
    DeleteFileIfExists(env_, work_store_);
    return Status::OK();
  }
  std::string marker_content;
  std::vector<FileReplacement> pending;
  for (const Replacement& replacement : Replacements(*this, read)) {
    if (SameContent(env_, replacement.work, replacement.live)) {
      DeleteFileIfExists(env_, replacement.work);
    } else {
      pending.push_back({replacement.work, replacement.live, replacement.read_stamp});
      marker_content += replacement.file_name + kCrLf;
    }
  }
  if (pending.empty() && hatch.empty()) return Status::OK();
  if (!hatch.empty()) {
    std::string waiting_spool, waiting;
    Status s = WaitingEntries(&waiting_spool, &waiting);
    if (s.ok()) {
      s = WriteDurably(env_, new_hatch_file_,
                       HatchFileContent(hatch.spool, waiting + hatch.entries));
    }
    if (!s.ok()) return s;
    marker_content += std::string(kHatchLine) + hatch.spool + kCrLf;
  }
  Status written = WriteMoveMarker(marker_content + kMarkerEnd + kCrLf);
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
      DeliverWaitingEntries();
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
  DeliverWaitingEntries();
  return Status::OK();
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
    if (!DeleteFileIfExists(env_, spool_offset_file_)) {
      return Status::Error(0, "Cannot remove the spool progress " + spool_offset_file_);
    }
    return Status::OK();
  }
  if (ReadSpoolProgress(env_, spool_offset_file_).delivered) {
    // An ended run delivered them and was removing them: they wait no more.
    if (!DeleteFileIfExists(env_, hatch_file_) || !DeleteFileIfExists(env_, spool_offset_file_)) {
      return Status::Error(0, "Cannot remove the delivered network entries " + hatch_file_);
    }
    return Status::OK();
  }
  std::string content;
  Status s = ReadWholeFile(env_, hatch_file_, &content);
  if (s.ok() && !ParseHatchFile(content, spool, entries)) {
    s = Status::Error(0, "Not a file of waiting network entries: " + hatch_file_);
  }
  return s;
}

void FileDatabase::DeliverWaitingEntries() {
  std::string spool, entries;
  Status s = WaitingEntries(&spool, &entries);
  if (s.ok() && spool.empty()) return;
  if (s.ok()) s = Deliver(spool, entries);
  if (s.ok()) return;
  std::string reported = spool.empty() ? hatch_file_ : spool;
  if (!context_.spool_failures_reported.insert(reported).second) return;
  LogFailure(context_, "MoveBack", "modMarlwick",
             "Network entries wait for " + reported +
                 ", which cannot take them; they are hatched when it can: " + s.message());
}

Status FileDatabase::Deliver(const std::string& spool, const std::string& entries) {
  std::string path = BoardFilePath(context_.SysPaths.DataPath, spool);
  FileAttributes attributes;
  uint64_t size = env_.GetAttributes(path, &attributes).ok() ? attributes.size : 0;
  // What an ended try wrote where it kept that the entries go: all of them (perhaps with
  // others' entries after them), or the beginning of them when it ended inside the write and
  // nothing came after, which is then completed. A spool the board has emptied since holds
  // none of them.
  std::optional<uint64_t> written_at = ReadSpoolProgress(env_, spool_offset_file_).written_at;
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
    s = WriteDurably(env_, spool_offset_file_, std::to_string(at) + kCrLf + kMarkerEnd + kCrLf);
    if (s.ok()) s = AppendToSpool(env_, context_.SysPaths, spool, rest);
  }
  // Marked delivered once the spool is flushed: from here on they are never written again,
  // whatever the board does with its spool.
  if (s.ok() && FileExists(env_, spool_offset_file_)) s = MarkDelivered();
  if (!s.ok()) return s;
  if (!DeleteFileIfExists(env_, hatch_file_)) {
    return Status::Error(0, "Cannot remove the delivered network entries " + hatch_file_);
  }
  DeleteFileIfExists(env_, spool_offset_file_);
  return Status::OK();
}

Status FileDatabase::MarkDelivered() {
  std::unique_ptr<File> file;
  Status s = env_.OpenFile(spool_offset_file_, Access::kAppend, Share::kDenyNone,
                           Disposition::kOpenExisting, &file);
  if (s.ok()) s = file->Append(std::string(kDeliveredLine) + kCrLf);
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
  std::string content;
  Status s = ReadMoveMarker(&content);
  if (!s.ok()) return s;
  std::vector<std::string> lines;
  SplitString(kCrLf, content, lines);
  bool complete = lines.size() >= 2 && lines[lines.size() - 2] == kMarkerEnd;
  // An incomplete marker was being written when the run ended: no live file was touched yet.
  if (complete) {
    std::vector<FileReplacement> remaining;
    for (const Replacement& replacement : Replacements(*this)) {
      bool named = std::find(lines.begin(), lines.end(), replacement.file_name) != lines.end();
      // A named work copy that is gone was put in place before the run ended.
      if (named && FileExists(env_, replacement.work)) {
        remaining.push_back({replacement.work, replacement.live});
      }
    }
    if (!remaining.empty()) {
      s = env_.ReplaceFiles(remaining);
      if (!s.ok()) return s;
    }
    bool hatches = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind(kHatchLine, 0) == 0;
    });
    if (hatches && FileExists(env_, new_hatch_file_)) {
      s = CommitNewEntries();
      if (!s.ok()) return s;
    }
  }
  DeleteFileIfExists(env_, new_hatch_file_);
  if (!DeleteFileIfExists(env_, move_marker_)) {
    return Status::Error(0, "Cannot remove the move-back marker " + move_marker_);
  }
  return Status::OK();
}

Status FileDatabase::WriteMoveMarker(const std::string& content) {
  return WriteDurably(env_, move_marker_, content);
}

Status FileDatabase::ReadMoveMarker(std::string* content) {
  std::unique_ptr<File> marker;
  Status s = env_.OpenFile(move_marker_, Access::kRead, Share::kDenyNone,
                           Disposition::kOpenExisting, &marker);
  if (s.ok()) s = marker->ReadAt(0, kMarkerLimit, content);
  return s;
}

}  // namespace marlwick
