/*
 * Puts removed records back into a database from the removal journal. RestoreRemovedRecords checks
 * the run paths, confirms through a walk of DATABASE.CFG that the database is named, then reads
 * the journal's kept removals and the live keys. Chosen drops removals whose key is held or
 * replaced by a later removal. The rest are appended through DatabaseAppend, and the result is
 * reapplied when the board changed the database meanwhile. Only records found in the final result
 * are retired from the journal and logged.
 */
#include "sync/removal_restore.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/database_append.h"
#include "board/database_walk.h"
#include "board/file_database.h"
#include "board/removal_journal.h"
#include "board/scan_reapply.h"
#include "board/sys_paths_file.h"
#include "common/board_paths.h"
#include "common/date_time.h"
#include "common/file_helpers.h"
#include "common/run_log.h"
#include "common/text.h"
#include "platform/text_encoding.h"
#include "sync/file_keys.h"

namespace marlwick {
namespace {

using F = FileRecordLayout;

// A record's bytes but for where its description lies, which a swap decides.
std::string Identity(FileRecord record) {
  // With these two fields zeroed, an appended record and its counterpart in a reapplied result
  // give the same bytes, so they match as map keys.
  record.SetInt(F::kDescOffset, 0);
  record.SetInt(F::kDescLength, 0);
  return record.bytes();
}

// True when DATABASE.CFG names `db_name` in a file group, CD-ROM databases included, with its
// directory.
Status NamedByTheBoard(RunContext& context, const std::string& db_name, bool* named,
                       std::string* directory) {
  *named = false;
  DatabaseWalkHooks hooks;
  // CD-ROM databases are walked too, so a restore can name one of them.
  hooks.every_cd_rom = true;
  hooks.process_database = [&](DatabaseRecord& db, const WalkPosition&) {
    // db_name arrives upper-cased and trimmed, so the configured name is compared the same way. A
    // later match overwrites the directory.
    if (UpperCase(Trim(db.Text(DatabaseRecordLayout::kName))) == db_name) {
      *named = true;
      *directory = Trim(db.Text(DatabaseRecordLayout::kPath));
    }
  };
  bool walked = false;
  return WalkDatabases(context, hooks, &walked);
}

// The removals to put back, oldest first: the latest of each key, none whose key the
// database holds.
std::vector<JournalRemoval> Chosen(std::vector<JournalRemoval> kept, FileKeys& held,
                                   RestoreOutcome* outcome) {
  std::unordered_set<std::string> taken;
  std::vector<JournalRemoval> chosen;
  // Walking newest first keeps the latest removal of each key, and taken marks the keys already
  // chosen.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    std::string key = FileKeyOf(it->record);
    // An empty key is never skipped, so every removal without a file name comes back.
    if (!key.empty() && (held.Contains(key) || !taken.insert(key).second)) {
      // Only keys the database holds count as already_held; older duplicates are skipped without a
      // count.
      if (held.Contains(key)) ++outcome->already_held;
      continue;
    }
    chosen.push_back(std::move(*it));
  }
  // Kept oldest first as A1, B, A2 gives chosen A2, B, and reversing that returns B, A2.
  return {std::make_move_iterator(chosen.rbegin()), std::make_move_iterator(chosen.rend())};
}

}  // namespace

Status RestoreRemovedRecords(RunContext& context, const std::string& db_name,
                             std::optional<int64_t> since, RestoreOutcome* outcome) {
  *outcome = RestoreOutcome{};
  Env& env = context.env;
  // Names are matched in upper case without surrounding spaces.
  std::string name = UpperCase(Trim(db_name));
  Status s = CheckRunPaths(context.SysPaths);
  if (s.ok()) s = CheckWorkDirectories(env, context.SysPaths);
  if (!s.ok()) return s;
  bool named = false;
  s = NamedByTheBoard(context, name, &named, &outcome->directory);
  if (!s.ok()) return s;
  if (!named) return Status::Error(0, "DATABASE.CFG names no database " + name);
  // The directory counts as missing when DATABASE.CFG gives no path or the upper-cased path is
  // absent. The restore goes ahead either way.
  outcome->directory_missing =
      outcome->directory.empty() ||
      GetDirectoryState(env, UpperCase(outcome->directory)) == DirectoryState::kAbsent;

  RemovalJournal journal(env, context.SysPaths.HomePath, GetUnixTime(env, 0));
  JournalContent content;
  if (s = ReadJournal(env, journal.path(), &content); !s.ok()) return JournalFailure(s);
  std::vector<JournalRemoval> kept = KeptRemovals(std::move(content), name, since);
  // When nothing is kept for this database, the call returns success with restored at 0, and the
  // database is never opened.
  if (kept.empty()) return Status::OK();

  FileDatabase database(context, name);
  if (s = database.ProbeForScan(); !s.ok()) return s;
  DatabaseAppend append(database);
  if (s = append.Start(); !s.ok()) return s;
  FileKeys held;
  // held has the keys of the live records as they stand before any append.
  if (s = ReadLiveKeys(append, &held); !s.ok()) return s;

  std::vector<JournalRemoval> chosen = Chosen(std::move(kept), held, outcome);
  ScanResult result;
  // A multimap, because two removals may carry the same bytes apart from where the description
  // lies.
  std::multimap<std::string, uint64_t> ids;
  for (JournalRemoval& removal : chosen) {
    FileRecord record = removal.record;
    if (s = append.Append(record, removal.description); !s.ok()) return s;
    ids.emplace(Identity(record), removal.id);
    result.added.push_back({record, removal.description});
  }
  s = append.Finish();
  // The board changed the database meanwhile: the records go after its own, skipping a key
  // it added itself.
  if (s.changed()) s = ReapplyScanResult(database, &result);
  if (!s.ok()) return s;
  for (const AddedFile& added : result.added) {
    // Erasing each found id stops a second identical record from claiming it. Removals that are
    // absent from the result keep their journal entries.
    auto id = ids.find(Identity(added.record));
    if (id == ids.end()) continue;
    journal.Retire(id->second, RetireReason::kRestored);
    ids.erase(id);
    MarlwickLog(context, Trim(added.record.Text(F::kFileName)), name,
                Trim(added.record.Text(F::kShortDesc)), true);
    ++outcome->restored;
  }
  CloseRunLog(context);
  // The records are back; should their journal entries stay, a later restore skips them.
  return JournalFailure(journal.Flush());
}

}  // namespace marlwick
