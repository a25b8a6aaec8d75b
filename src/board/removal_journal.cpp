/*
 * Reads, appends to and compacts the removal journal. Readers open it shared and refuse a file
 * that is not private, or one whose nonempty content lacks the header. The writer holds removals
 * and retirements in memory and opens the journal at its first write, creating it or cutting a
 * torn tail. It then appends at the known end `end_`; a failed write or sync drops the handle, so
 * the next open finds the end again. Tidy rewrites the journal under its work name and swaps it
 * in.
 */
#include "board/removal_journal.h"

#include <random>

#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

Status ReadWhole(File& file, std::string* bytes) {
  uint64_t size = 0;
  Status s = file.Size(&size);
  if (s.ok()) s = file.ReadAt(0, static_cast<size_t>(size), bytes);
  return s;
}

Status NotAJournal(const std::string& path) {
  return Status::Error(0, path + " is not Marlwick's removal journal; move it away");
}

// The journal open as `file`, checked as this program's own, read whole and decoded; a file of
// other content is refused.
Status ReadOpenJournal(File& file, const std::string& path, JournalContent* content) {
  std::string bytes;
  Status s = file.CheckPrivate();
  if (s.ok()) s = ReadWhole(file, &bytes);
  if (!s.ok()) return s;
  *content = DecodeJournal(bytes);
  // A nonempty file with a wrong header is refused. An empty file decodes with both sizes 0 and
  // passes.
  if (content->whole_size == 0 && content->size > 0) return NotAJournal(path);
  return Status::OK();
}

// Ids only need to differ within one journal: each writer starts at a random point.
uint64_t RandomIdBase() {
  std::random_device random;
  // Two 32-bit draws, one shifted into the high half.
  return (static_cast<uint64_t>(random()) << 32) ^ random();
}

}  // namespace

Status ReadJournal(Env& env, const std::string& path, JournalContent* content) {
  *content = JournalContent{};
  std::unique_ptr<File> file;
  Status s = env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file);
  if (s.not_found()) return Status::OK();
  return s.ok() ? ReadOpenJournal(*file, path, content) : s;
}

std::vector<JournalRemoval> KeptRemovals(JournalContent content, const std::string& database,
                                         std::optional<int64_t> since) {
  std::vector<JournalRemoval> kept;
  for (JournalRemoval& removal : OutstandingRemovals(std::move(content))) {
    if ((database.empty() || UpperCase(removal.database) == UpperCase(database)) &&
        (!since || removal.time >= *since)) {
      kept.push_back(std::move(removal));
    }
  }
  return kept;
}

Status JournalFailure(const Status& status) {
  if (status.ok()) return status;
  return status.As(Status::Kind::kError).Prefixed("Removal journal: ");
}

RemovalJournal::RemovalJournal(Env& env, const std::string& directory, int64_t run_time)
    : env_(env),
      path_(JournalPath(directory)),
      work_path_(BoardFilePath(directory, kJournalWorkName)),
      next_id_(RandomIdBase()),
      run_time_(run_time) {}

RemovalJournal::~RemovalJournal() = default;

Status RemovalJournal::Tidy(int64_t keep_since) {
  // The open handle would point at the journal being replaced. Dropping it makes the next write
  // reopen the new file and find its end.
  file_.reset();
  JournalContent content;
  Status s = ReadJournal(env_, path_, &content);
  // A missing or empty journal has nothing to drop.
  if (!s.ok() || content.size == 0) return s;
  // Retired removals go with their retirements.
  bool drops = !content.retirements.empty();
  std::string kept = kJournalHeader;
  for (const JournalRemoval& removal : OutstandingRemovals(content)) {
    if (removal.time < keep_since) {
      drops = true;
    } else {
      kept += EncodeRemoval(removal);
    }
  }
  bool torn = content.size != content.whole_size;
  // When nothing is old, withdrawn or torn, the file is left as it is.
  if (!drops && !torn) return Status::OK();
  s = WriteDurably(env_, work_path_, kept);
  if (s.ok()) s = env_.ReplaceFile(work_path_, path_);
  // The journal is only touched by ReplaceFile; a failure leaves no work file behind.
  if (!s.ok()) DeleteFileIfExists(env_, work_path_);
  return s;
}

Status RemovalJournal::Add(JournalRemoval* removal) {
  removal->id = next_id_++;
  removal->time = run_time_;
  held_ += EncodeRemoval(*removal);
  // Only removals can trigger a write, once 256 KiB are held; that write is not synced until
  // Flush.
  return held_.size() >= kHeldBytes ? WriteHeld() : Status::OK();
}

// A retirement is only held and reaches the file with the next write.
void RemovalJournal::Retire(uint64_t id, RetireReason why) { held_ += EncodeRetirement({id, why}); }

Status RemovalJournal::Flush() {
  if (held_.empty()) return Status::OK();
  Status s = WriteHeld();
  if (s.ok()) s = file_->Sync();
  if (!s.ok()) file_.reset();
  return s;
}

Status RemovalJournal::WriteHeld() {
  Status s = OpenForAppend();
  // On a failure held_ is kept, so a later Flush writes it again at the end that the reopen finds.
  if (s.ok()) s = file_->WriteAt(end_, held_);
  if (!s.ok()) {
    // What was written may be torn: the next open finds the journal's end again.
    file_.reset();
    return s;
  }
  end_ += held_.size();
  held_.clear();
  return Status::OK();
}

Status RemovalJournal::OpenForAppend() {
  if (file_) return Status::OK();
  std::unique_ptr<File> file;
  Status s;
  if (!FileExists(env_, path_)) {
    s = CreatePrivateFile(env_, path_, &file);
    if (s.ok()) s = file->WriteAt(0, kJournalHeader);
    if (!s.ok()) return s;
    end_ = kJournalHeaderSize;
    file_ = std::move(file);
    return Status::OK();
  }
  // Deny-write sharing keeps other writers out while the run appends.
  s = env_.OpenFile(path_, Access::kReadWrite, Share::kDenyWrite, Disposition::kOpenExisting,
                    &file);
  JournalContent content;
  if (s.ok()) s = ReadOpenJournal(*file, path_, &content);
  if (!s.ok()) return s;
  // Here a whole_size of 0 can only mean an empty file, since a nonempty one without the header
  // was refused; the empty file is given the header.
  if (content.whole_size == 0) {
    s = file->WriteAt(0, kJournalHeader);
    content.whole_size = kJournalHeaderSize;
  }
  // A torn last entry is cut, so that what follows is read.
  if (s.ok() && content.size > content.whole_size) s = file->Truncate(content.whole_size);
  if (!s.ok()) return s;
  end_ = content.whole_size;
  file_ = std::move(file);
  return Status::OK();
}

}  // namespace marlwick
