#include <algorithm>
#include <memory>
#include <vector>

#include "board/file_database.h"  // the move back of FileDatabase lives here
#include "common/file_helpers.h"
#include "common/text.h"

namespace marlwick {
namespace {

// The marker lists the file names still to be replaced, one per line, and ends with this
// line: a marker without it was cut short before any live file was touched.
constexpr char kMarkerEnd[] = "END";
constexpr size_t kMarkerLimit = 4096;
constexpr size_t kCompareChunk = 64 * 1024;

struct Replacement {
  const std::string& work;
  const std::string& live;
  std::string file_name;
};

// The store goes first: when a directory scan only appended, a new store beside the old
// record file is still a consistent pair, should a run end between the two renames.
std::vector<Replacement> Replacements(const FileDatabase& database) {
  return {{database.work_store(), database.live_store(), database.name() + ".BIN"},
          {database.work_records(), database.live_records(), database.name() + ".DAT"}};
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

}  // namespace

Status FileDatabase::MoveBack() {
  std::string marker_content;
  std::vector<FileReplacement> pending;
  for (const Replacement& replacement : Replacements(*this)) {
    if (SameContent(env_, replacement.work, replacement.live)) {
      DeleteFileIfExists(env_, replacement.work);
    } else {
      pending.push_back({replacement.work, replacement.live});
      marker_content += replacement.file_name + kCrLf;
    }
  }
  if (pending.empty()) return Status::OK();
  Status written = WriteMoveMarker(marker_content + kMarkerEnd + kCrLf);
  if (!written.ok()) return written;
  Status replaced = env_.ReplaceFiles(pending);
  // A failed swap leaves the live pair as it was, unless a live file could not be put back:
  // that one already holds its new content, and the marker stays for the next run to finish.
  bool torn = !replaced.ok() && std::any_of(pending.begin(), pending.end(), [&](const auto& r) {
    return SameContent(env_, r.source, r.target);
  });
  if (!torn) DeleteFileIfExists(env_, move_marker_);
  return replaced;
}

bool FileDatabase::FinishPendingMoveBack() {
  if (!FileExists(env_, move_marker_)) return true;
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
  }
  return DeleteFileIfExists(env_, move_marker_);
}

Status FileDatabase::WriteMoveMarker(const std::string& content) {
  std::unique_ptr<File> marker;
  Status s = env_.OpenFile(move_marker_, Access::kWrite, Share::kDenyNone,
                           Disposition::kCreateAlways, &marker);
  if (s.ok()) s = marker->WriteAt(0, content);
  if (s.ok()) s = marker->Sync();
  if (s.ok()) s = marker->Close();
  if (!s.ok()) DeleteFileIfExists(env_, move_marker_);
  return s;
}

bool FileDatabase::ReadMoveMarker(std::string* content) {
  std::unique_ptr<File> marker;
  return env_.OpenFile(move_marker_, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting,
                       &marker)
             .ok() &&
         marker->ReadAt(0, kMarkerLimit, content).ok();
}

}  // namespace marlwick
