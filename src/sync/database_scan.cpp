#include "sync/database_scan.h"

#include <unordered_map>
#include <vector>

#include "board/database_rebuild.h"
#include "board/file_database.h"
#include "board/scan_reapply.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/run_log.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/program_name.h"
#include "platform/text_encoding.h"
#include "sync/change_directory.h"
#include "sync/new_file_record.h"
#include "sync/removal_journaling.h"
#include "sync/scan_frame.h"

namespace marlwick {
namespace {

using F = FileRecordLayout;

// What the scan needs to know of a record's file.
struct FileFacts {
  bool exists = false;      // a file (not a directory) by that name, hidden or not
  int32_t size = 0;         // the FileSize field's value
  std::string stored_name;  // as a search for ordinary files reports it; "" for none
};

bool IsPlainName(const std::string& name) {
  return name != "." && name != ".." && name.find_first_of("*?\\/") == std::string::npos;
}

// A plain name is answered from the directory as the listing read it; any other name
// (wildcards, a separator) asks the file system as a look-up of the path would.
FileFacts FactsOf(Env& env, const DirectoryContents& contents, const std::string& directory,
                  const std::string& file_name) {
  FileFacts facts;
  if (IsPlainName(file_name)) {
    const DirEntry* entry = contents.Find(file_name);
    if (entry == nullptr || entry->attributes.directory) return facts;
    facts.exists = true;
    facts.size = FileSizeFieldValue(entry->attributes.size);
    if (!entry->attributes.hidden && !entry->attributes.system) {
      facts.stored_name = Trim(entry->name);
    }
    return facts;
  }
  std::string path = BoardFilePath(directory, file_name);
  facts.exists = FileExists(env, path);
  if (!facts.exists) return facts;
  facts.size = FileSizeField(env, path);
  std::vector<DirEntry> entries;
  if (env.FindFiles(path, SearchFilter{}, &entries).ok() && !entries.empty()) {
    facts.stored_name = Trim(entries.front().name);
  }
  return facts;
}

void Refresh(const RunOptions& options, FileRecord& record, const FileFacts& facts,
             const std::string& db_name) {
  if (Trim(record.Text(F::kShortDesc)).empty()) record.SetText(F::kShortDesc, kNoDescription);
  if (options.UseFilenameDesc && Trim(record.Text(F::kShortDesc)) == kNoDescription &&
      !facts.stored_name.empty()) {
    record.SetText(F::kShortDesc, facts.stored_name);
  }
  if (options.DeleteOffline) record.SetInt(F::kOffline, 0);
  record.SetInt(F::kInt16At332, 0);
  record.SetText(F::kFileName, FileKeyOf(record));
  record.SetText(F::kTextAt394, "");
  record.SetInt(F::kFileSize, record.Int(F::kOffline) == 1 ? 0 : facts.size);
  record.SetText(F::kDbName, db_name);
}

// A preview warns of the run that would empty a database; the run log alone would bury that
// among its other removals.
void NoteEveryRecordLost(RunSession& session, const std::string& db_name, int64_t records) {
  PreviewNote(session.context, "Warning: database " + db_name + " would lose every record (" +
                                   std::to_string(records) + ")");
}

// A removal as the run log will show it, once the database's pair holds it.
struct Removal {
  uint64_t hash;
  std::string file_name;
  std::string short_description;
  uint64_t journal_id;  // 0 where no journal keeps it (a preview)
};

// The journal ids of removals that may not happen after all: while a rebuild has not settled
// them, a failure withdraws them from the journal.
class UnsettledRemovals {
 public:
  explicit UnsettledRemovals(RemovalJournal* journal) : journal_(journal) {}
  ~UnsettledRemovals() {
    if (journal_ == nullptr || ids_.empty()) return;
    // Also while a failure unwinds: should the withdrawal fail in turn, the entries stay, and
    // a restore skips the records its database still holds.
    try {
      WithdrawRemovals(*journal_, ids_);
    } catch (...) {
    }
  }
  void Add(uint64_t id) { ids_.push_back(id); }
  void Settled() { ids_.clear(); }

 private:
  RemovalJournal* journal_;
  std::vector<uint64_t> ids_;
};

// Writes the run-log lines of the removals the pair holds: those of `removals` whose records
// `applied` counts (by their hash), in the order the scan found them. The journal, when given,
// keeps only those.
void SettleRemovals(RunContext& context, RemovalJournal* journal, const std::string& db_name,
                    const std::vector<Removal>& removals,
                    std::unordered_map<uint64_t, int64_t> applied) {
  for (const Removal& removal : removals) {
    auto left = applied.find(removal.hash);
    if (left == applied.end() || left->second == 0) {
      if (journal != nullptr) journal->Retire(removal.journal_id, RetireReason::kNotApplied);
      continue;
    }
    --left->second;
    MarlwickLog(context, removal.file_name, db_name, removal.short_description, false);
  }
}

void RebuildDatabase(RunSession& session, const DatabaseRecord& db, const std::string& directory) {
  RunContext& context = session.context;
  std::string db_name = UpperCase(Trim(db.Text(DatabaseRecordLayout::kName)));
  ChangeDirectory(session, UpperCase(directory));
  FileDatabase database(context, db.Text(DatabaseRecordLayout::kName));
  if (!FileExists(context.env, database.live_records())) return;
  if (Status ready = database.ProbeForScan(); !ready.ok()) {
    ReportUnavailable(session, database, ready);
    return;
  }
  bool keep_offline = !context.options.DeleteOffline;
  DatabaseRebuild rebuild(database);
  ThrowIfFailed(rebuild.Start());
  // The listing shows this directory when ChangeDirectory could follow it; otherwise the
  // directory is read here for the look-ups alone.
  DirectoryListing own_listing(context.env);
  DirectoryListing* listing = &session.listing;
  if (listing->Path() != UpperCase(directory)) {
    own_listing.SetPath(directory);
    listing = &own_listing;
  }
  const DirectoryContents& contents = listing->Contents(true);
  ScanResult result;
  std::vector<Removal> removals;
  RemovalJournal* journal = session.Journal();
  UnsettledRemovals unsettled(journal);
  PendingCount removed(session.progress, &RunProgress::AddFilesRemoved);
  FileKeys kept_keys;
  int64_t number = 1;
  for (; number <= rebuild.RecordCount() && !context.StopSignalled(); ++number) {
    FileRecord record;
    ThrowIfFailed(rebuild.ReadRecord(number, &record));
    std::string file_name = Trim(record.Text(F::kFileName));
    FileFacts facts;
    if (!file_name.empty()) facts = FactsOf(context.env, contents, directory, file_name);
    bool keep =
        !file_name.empty() && (facts.exists || (record.Int(F::kOffline) == 1 && keep_offline));
    if (keep) {
      std::string description;
      ThrowIfFailed(rebuild.ReadDescription(record, &description));
      Refresh(context.options, record, facts, db_name);
      kept_keys.Insert(FileKeyOf(record));
      ThrowIfFailed(rebuild.Keep(record, description));
    } else {
      uint64_t hash = RemovedRecordHash(record);
      ++result.removed[hash];
      Removal removal{hash, file_name, Trim(record.Text(F::kShortDesc)), 0};
      if (journal != nullptr) {
        JournalRemoval kept{0, 0, ReasonForRemoving(record), db_name, record, ""};
        ThrowIfFailed(rebuild.ReadDescription(record, &kept.description));
        ThrowIfFailed(JournalFailure(journal->Add(&kept)));
        removal.journal_id = kept.id;
        unsettled.Add(kept.id);
      }
      removals.push_back(std::move(removal));
      removed.Add(1);
    }
    context.events.DoEvents();
  }
  auto considered = static_cast<int64_t>(removals.size());
  if (considered > 0 && considered == rebuild.RecordCount()) {
    NoteEveryRecordLost(session, db_name, considered);
  }
  bool looked_at_all = number > rebuild.RecordCount();
  // Stopped by a signal: the records not yet looked at stay as they are, so that the
  // database is moved back whole.
  for (; number <= rebuild.RecordCount(); ++number) {
    FileRecord record;
    std::string description;
    ThrowIfFailed(rebuild.ReadRecord(number, &record));
    ThrowIfFailed(rebuild.ReadDescription(record, &description));
    ThrowIfFailed(rebuild.Keep(record, description));
  }
  // Every record the swap removes is in the journal before it.
  if (journal != nullptr) ThrowIfFailed(JournalFailure(journal->Flush()));
  Status moved = rebuild.Finish();
  // Left exactly as read, the database holds the keys of the records kept: the directory
  // scan need not read them again while the pair's stamps stay. Stamps read so soon after a
  // write that a later one could keep them are no proof of that.
  const LivePairStamps& read = rebuild.read_stamps();
  if (moved.ok() && looked_at_all && rebuild.LeftAsItWas() && read.Known() && read.settled) {
    session.scanned_keys[db_name] = ScannedKeys{read, std::move(kept_keys)};
  }
  // The board changed the database meanwhile: its changes stay, the removals are made again,
  // and only those the pair then holds are reported.
  bool reapplied = moved.changed();
  if (reapplied) moved = ReapplyScanResult(database, &result);
  if (!moved.ok()) result.removed.clear();
  int64_t applied = 0;
  for (const auto& [hash, count] : result.removed) applied += count;
  removed.Settle(applied);
  unsettled.Settled();
  // A swap that failed half way is completed by the next probe: its removals happen after all,
  // and the journal keeps them.
  bool settled = moved.ok() || !database.MoveBackPending();
  SettleRemovals(context, settled ? journal : nullptr, Trim(db.Text(DatabaseRecordLayout::kName)),
                 removals, std::move(result.removed));
  Status journalled = journal != nullptr ? journal->Flush() : Status::OK();
  // A database the board keeps adding to meanwhile is in use, not on a share that is missing.
  if (!reapplied && applied > 0 && applied == rebuild.RecordCount()) {
    session.lost_databases.push_back(
        LostDatabaseText(ProgramName(context.env), db_name, applied, directory));
  }
  ReportUnavailable(session, database, moved);
  ThrowIfFailed(JournalFailure(journalled));
}

void EmptyDatabase(RunSession& session, const DatabaseRecord& db, const std::string& directory) {
  RunContext& context = session.context;
  FileDatabase database(context, db.Text(DatabaseRecordLayout::kName));
  // Every record goes into the journal while both files are held, before they are emptied.
  RemovalJournal* journal = session.Journal();
  UnsettledRemovals unsettled(journal);
  FileDatabase::KeepBeforeEmptying keep;
  if (journal != nullptr) {
    keep = [&](File* records, File* store) {
      std::vector<uint64_t> ids;
      Status s = JournalEveryRecord(*journal, database.name(), records, store, &ids);
      for (uint64_t id : ids) unsettled.Add(id);
      return JournalFailure(s.ok() ? journal->Flush() : s);
    };
  }
  // Both files are emptied, or neither: a database the board holds keeps its records, and
  // its removal is not reported.
  int64_t records = -1;
  Status emptied = database.Empty(&records, keep);
  if (records >= 0) {
    unsettled.Settled();
    session.progress.AddFilesRemoved(records);
    MarlwickLog(context, kEmptiedDatabaseEntry, Trim(db.Text(DatabaseRecordLayout::kName)),
                directory, false);
    if (records > 0) {
      NoteEveryRecordLost(session, database.name(), records);
      session.lost_databases.push_back(
          LostDatabaseText(ProgramName(context.env), database.name(), records, directory));
    }
  }
  ReportUnavailable(session, database, emptied);
}

}  // namespace

void LogLockedDatabase(RunSession& session, const std::string& db_name) {
  session.progress.AddDatabaseSkipped(db_name);
  MarlwickLog(session.context, "ERROR", db_name, kLockedDatabaseText, false);
}

void ScanDatabases(RunSession& session) {
  RunContext& context = session.context;
  session.scanned_keys.clear();
  RunScan(session, {"ScanDatabases", ScanPhase::kScanningDatabases, 0}, [&](DatabaseRecord& db) {
    session.progress.SetCurrentDatabase(UpperCase(Trim(db.Text(DatabaseRecordLayout::kName))));
    std::string directory = Trim(db.Text(DatabaseRecordLayout::kPath));
    std::string why;
    switch (GetDirectoryState(context.env, UpperCase(directory), &why)) {
      case DirectoryState::kPresent:
        RebuildDatabase(session, db, directory);
        break;
      case DirectoryState::kAbsent:
        EmptyDatabase(session, db, directory);
        break;
      case DirectoryState::kUnreachable:
        throw ProcedureFailure("The directory cannot be reached: " + why);
    }
  });
}

}  // namespace marlwick
