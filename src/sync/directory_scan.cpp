#include "sync/directory_scan.h"

#include <optional>
#include <unordered_map>

#include "board/database_append.h"
#include "board/file_database.h"
#include "board/scan_reapply.h"
#include "board/statistics_file.h"
#include "common/board_paths.h"
#include "common/error_log.h"
#include "common/file_helpers.h"
#include "common/run_log.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/text_encoding.h"
#include "sync/change_directory.h"
#include "sync/database_scan.h"
#include "sync/file_keys.h"
#include "sync/new_file_record.h"
#include "sync/scan_frame.h"

namespace marlwick {
namespace {

using F = FileRecordLayout;
using D = DatabaseRecordLayout;

constexpr size_t kLongNameLength = 12;

// The new file's descriptions; nullopt when the file could not be described now (its
// archive could not be looked into), so that it is left for a run that can.
std::optional<NewFileDescriptions> Describe(RunSession& session, const std::string& path,
                                            const std::string& listed_name) {
  RunContext& context = session.context;
  const RunOptions& options = context.options;
  NewFileDescriptions d{"", kNoDescription};
  if (options.UseFilesBbs) {
    std::string line = Trim(session.files_bbs.GetFilesBBSDescription(context, path));
    if (!line.empty()) {
      d.short_description = line;
      d.long_description = WordWrap(line, 78, false, [&context] { context.events.DoEvents(); });
    }
  }
  if (options.ImportDiz && d.long_description.empty()) {
    bool failed = false;
    std::string text = session.describer.GetFileDescription(path, &failed);
    if (failed) return std::nullopt;
    d.long_description = TrimNewLines(NormalizeNewLines(text), true) + kCrLf;
    std::string first = Trim(d.long_description.substr(0, d.long_description.find(kCrLf)));
    d.short_description = first.empty() ? kNoDescription : first;
  }
  if (options.UseFilenameDesc &&
      (d.short_description == kNoDescription || d.short_description.empty())) {
    d.short_description = listed_name;
  }
  if (listed_name.size() > kLongNameLength) {
    d.long_description += std::string(kCrLf) + "Filename: " + listed_name;
  }
  if (!d.long_description.empty()) {
    d.long_description = TrimTrailingNewLines(d.long_description, true) + kCrLf;
  }
  return d;
}

class DatabaseAdditions {
 public:
  DatabaseAdditions(RunSession& session, const DatabaseRecord& db, const std::string& directory,
                    FileDatabase& database)
      : session_(session),
        context_(session.context),
        db_(db),
        db_name_(UpperCase(Trim(db.Text(D::kName)))),
        directory_(directory),
        database_(database),
        append_(database),
        upload_values_(session.context, database.network_marker()),
        added_(session.progress, &RunProgress::AddFilesAdded) {
    ThrowIfFailed(append_.Start());
    // The names the database holds, read once (or taken from the database scan when the pair
    // is still as it read it): a file counts as present when a record carries its key. A
    // record the board adds meanwhile moves the pair's change stamps, and the swap then
    // applies the scan's result again.
    auto scanned = session.scanned_keys.find(db_name_);
    if (scanned != session.scanned_keys.end() && append_.read_stamps().Known() &&
        scanned->second.stamps == append_.read_stamps()) {
      keys_ = std::move(scanned->second.keys);
    } else {
      ThrowIfFailed(ReadLiveKeys(append_, &keys_));
    }
    if (scanned != session.scanned_keys.end()) session.scanned_keys.erase(scanned);
  }

  // `short_name` is the listed file's 8.3 name, the key by which records name it.
  void Consider(const std::string& listed_name, const std::string& short_name) {
    std::string key = UpperCase(Trim(short_name));
    if (keys_.Contains(key)) return;
    std::string upper = UpperCase(listed_name);
    if (upper == "FILE_ID.DIZ" || upper == "FILES.BBS") return;
    std::string path = BoardFilePath(directory_, listed_name);

    // A file moved by hand from another area keeps the descriptions its removed record had.
    const JournalRemoval* moved = nullptr;
    if (session_.moved_files) {
      moved = session_.moved_files->Match(key, [&] { return FileSizeField(context_.env, path); });
    }
    std::optional<NewFileDescriptions> described;
    if (moved != nullptr) {
      described = {moved->description, Trim(moved->record.Text(F::kShortDesc))};
    } else {
      described = Describe(session_, path, listed_name);
    }
    // A stop signal during the description (an archiver ended half way) leaves the file for
    // the next run, which describes it whole.
    if (!described || context_.StopSignalled()) return;
    const NewFileDescriptions& d = *described;
    FileRecord record =
        NewFileRecord(context_, upload_values_, db_name_, key, path, d.short_description);
    if (moved != nullptr) {
      record.SetText(F::kUploader, moved->record.Text(F::kUploader));
      session_.moved_files->Take(moved->id);
      moved_ids_[key] = moved->id;
    }
    ThrowIfFailed(append_.Append(record, d.long_description));
    if (upload_values_.NetworkMarkerExists() && context_.options.HatchNetwork) {
      result_.hatch = true;
      result_.validate_hatch = db_.Int(D::kValidateHatch);
    }
    result_.added.push_back({record, d.long_description});
    // Two listed names with one key (README.TXT and readme.txt) give one record.
    keys_.Insert(key);
    added_.Add(1);
  }

  // Moves the database back, then hatches its new network files, and logs the files the pair
  // then holds. When the board changed the database meanwhile, the new records go after the
  // board's, and a file the board added itself meanwhile is the board's addition, not the
  // run's.
  Status Finish() {
    Status moved = append_.Finish(HatchOf(result_));
    if (moved.changed()) moved = ReapplyScanResult(database_, &result_);
    if (!moved.ok()) result_.added.clear();
    added_.Settle(static_cast<int64_t>(result_.added.size()));
    RemovalJournal* journal = session_.Journal();
    for (const AddedFile& added : result_.added) {
      MarlwickLog(context_, Trim(added.record.Text(F::kFileName)), Trim(db_.Text(D::kName)),
                  Trim(added.record.Text(F::kShortDesc)), true);
      auto taken = moved_ids_.find(FileKeyOf(added.record));
      if (journal != nullptr && taken != moved_ids_.end()) {
        journal->Retire(taken->second, RetireReason::kTakenByMove);
      }
    }
    if (journal != nullptr) journalled_ = JournalFailure(journal->Flush());
    return moved;
  }
  // Whether the journal took the withdrawals of the removed records whose descriptions moved
  // files took; otherwise a restore of their old database would bring them back too.
  const Status& journalled() const { return journalled_; }
  int64_t added() const { return static_cast<int64_t>(result_.added.size()); }

 private:
  RunSession& session_;
  RunContext& context_;
  const DatabaseRecord& db_;
  std::string db_name_;
  std::string directory_;
  FileDatabase& database_;
  DatabaseAppend append_;
  DatabaseUploadValues upload_values_;
  ScanResult result_;
  FileKeys keys_;
  // By key: the journal ids of the removed records whose descriptions new files took.
  std::unordered_map<std::string, uint64_t> moved_ids_;
  Status journalled_;
  PendingCount added_;
};

// The files a database gained go into the statistics as soon as they are in it, so that an
// interrupted run never counts a file twice and loses at most one database's count. A
// failure here is the run driver's own: the count waits for its statistics step.
void CountInStatistics(RunSession& session, int64_t added) {
  if (added == 0) return;
  if (!AddToStatistics(session.context, added).ok()) session.statistics_pending += added;
}

void ScanDirectory(RunSession& session, const DatabaseRecord& db) {
  RunContext& context = session.context;
  std::string db_name = UpperCase(Trim(db.Text(D::kName)));
  session.progress.SetCurrentDatabase(db_name);
  std::string directory = Trim(db.Text(D::kPath));
  std::string why;
  switch (GetDirectoryState(context.env, UpperCase(directory), &why)) {
    case DirectoryState::kPresent:
      break;
    case DirectoryState::kAbsent:
      return;
    case DirectoryState::kUnreachable:
      throw ProcedureFailure("The directory cannot be reached: " + why);
  }
  // The listing follows a relative directory under the home directory. When that is not the
  // directory found above (the program was started elsewhere), the listing would still show
  // the previous database's files: the database is left alone rather than given them, and
  // the sysop is told.
  if (!ChangeDirectory(session, UpperCase(directory))) {
    throw ProcedureFailure("The directory " + directory +
                           " is found from the current directory but not under HomePath " +
                           Trim(context.SysPaths.HomePath) +
                           ", where the board's relative paths lead; its new files are not added");
  }
  directory = session.listing.Path();

  FileDatabase database(context, db.Text(D::kName));
  if (Status ready = database.ProbeForScan(); !ready.ok()) {
    ReportUnavailable(session, database, ready);
    return;
  }
  DatabaseAdditions additions(session, db, directory, database);
  for (const DirEntry* entry : session.listing.Files()) {
    if (context.StopSignalled()) break;
    additions.Consider(Trim(entry->name), entry->short_name);
    context.events.DoEvents();
  }
  Status moved = additions.Finish();
  if (moved.ok()) CountInStatistics(session, additions.added());
  ReportUnavailable(session, database, moved);
  ThrowIfFailed(additions.journalled());
}

}  // namespace

void ScanDirectories(RunSession& session) {
  RunContext& context = session.context;
  session.moved_files.reset();
  if (context.options.KeepDescriptions) {
    session.moved_files.emplace();
    std::string journal = JournalPath(context.SysPaths.HomePath);
    if (Status loaded = session.moved_files->Load(context.env, journal); !loaded.ok()) {
      LogFailure(context, "ScanDirectories", "modMarlwick", JournalFailure(loaded).message());
    }
  }
  RunScan(session, {"ScanDirectories", ScanPhase::kScanningDirectories, 50},
          [&](DatabaseRecord& db) { ScanDirectory(session, db); });
  session.scanned_keys.clear();
}

}  // namespace marlwick
