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
// A marker line that names the spool NAME.HAT's entries go to once the pair is in place.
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
    Status kept = WriteDurably(env_, hatch_file_, hatch.entries);
    if (!kept.ok()) return kept;
    marker_content += kHatchLine + hatch.spool + kCrLf;
  }
  Status written = WriteMoveMarker(marker_content + kMarkerEnd + kCrLf);
  if (!written.ok()) {
    DeleteFileIfExists(env_, hatch_file_);
    return written;
  }
  Status replaced = pending.empty() ? Status::OK() : env_.ReplaceFiles(pending);
  if (!replaced.ok()) {
    // A failed swap leaves the live pair as it was, unless a live file could not be put
    // back: that one already holds its new content, and the marker stays for the next run to
    // finish (and to hatch). Otherwise nothing was added, so nothing is hatched.
    bool torn = std::any_of(pending.begin(), pending.end(),
                            [&](const auto& r) { return SameContent(env_, r.source, r.target); });
    if (!torn) {
      DeleteFileIfExists(env_, move_marker_);
      DeleteFileIfExists(env_, hatch_file_);
    }
    return replaced;
  }
  // The records are in place; entries that cannot reach the spool now wait, with the marker,
  // for the next run to deliver them.
  if (!hatch.empty() && !DeliverHatch(hatch.spool, std::nullopt)) return Status::OK();
  DeleteFileIfExists(env_, move_marker_);
  return Status::OK();
}

bool FileDatabase::DeliverHatch(const std::string& spool, std::optional<uint64_t> written_at) {
  std::string entries;
  Status s = ReadWholeFile(env_, hatch_file_, &entries);
  std::string path = BoardFilePath(context_.SysPaths.DataPath, spool);
  FileAttributes attributes;
  uint64_t size = env_.GetAttributes(path, &attributes).ok() ? attributes.size : 0;
  // What an ended run wrote of the entries where it kept that they go: all of them (perhaps
  // with others' entries after them), or the beginning of them when it ended inside the
  // write and nothing came after, which is then completed.
  std::string there;
  size_t done = 0;
  if (s.ok() && written_at && *written_at <= size &&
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
  if (s.ok() && !rest.empty()) {
    // Where the entries go is on disk before they go there, so that a run ended right after
    // writing them does not write them twice.
    uint64_t at = size - done;
    s = WriteDurably(env_, spool_offset_file_, std::to_string(at) + kCrLf + kMarkerEnd + kCrLf);
    if (s.ok()) s = AppendToSpool(env_, context_.SysPaths, spool, rest);
  }
  if (!s.ok()) {
    LogFailure(context_, "MoveBack", "modMarlwick",
               "The network entries of database " + name_ +
                   " were not hatched; they wait for the next run: " + s.message());
    return false;
  }
  DeleteFileIfExists(env_, hatch_file_);
  DeleteFileIfExists(env_, spool_offset_file_);
  return true;
}

std::optional<uint64_t> FileDatabase::ReadSpoolOffset() {
  std::string content;
  if (!ReadWholeFile(env_, spool_offset_file_, &content).ok()) return std::nullopt;
  std::vector<std::string> lines;
  SplitString(kCrLf, content, lines);
  // An offset without its end line was being written: the entries had not gone yet.
  if (lines.size() < 2 || lines[1] != kMarkerEnd) return std::nullopt;
  return std::strtoull(lines[0].c_str(), nullptr, 10);
}

bool FileDatabase::FinishPendingMoveBack() {
  if (!FileExists(env_, move_marker_)) {
    // Entries a marker does not name were never added to the database.
    DeleteFileIfExists(env_, hatch_file_);
    return true;
  }
  std::string content;
  if (!ReadMoveMarker(&content)) return false;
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
    if (!remaining.empty() && !env_.ReplaceFiles(remaining).ok()) return false;
    for (const std::string& line : lines) {
      // Entries that still cannot reach the spool keep the database waiting, as a held live
      // file does: a new move back would replace them.
      if (line.rfind(kHatchLine, 0) == 0 && FileExists(env_, hatch_file_) &&
          !DeliverHatch(line.substr(std::string(kHatchLine).size()), ReadSpoolOffset())) {
        return false;
      }
    }
  }
  // Entries a marker does not name were never added to the database.
  DeleteFileIfExists(env_, hatch_file_);
  DeleteFileIfExists(env_, spool_offset_file_);
  return DeleteFileIfExists(env_, move_marker_);
}

Status FileDatabase::WriteMoveMarker(const std::string& content) {
  return WriteDurably(env_, move_marker_, content);
}

bool FileDatabase::ReadMoveMarker(std::string* content) {
  std::unique_ptr<File> marker;
  return env_.OpenFile(move_marker_, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting,
                       &marker)
             .ok() &&
         marker->ReadAt(0, kMarkerLimit, content).ok();
}

}  // namespace marlwick
