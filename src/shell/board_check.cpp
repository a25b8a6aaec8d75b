/*
 * Builds a BoardCheck by reading a board's configuration the way a run would, on the preview's
 * layer. CheckBoard swaps the context's preview and recorder for local ones so that what a run
 * would log lands in a RunAccount. It then checks every SYSPATHS.CFG field and reads the board's
 * numbers and the HomePath configuration only where the path they live in had no problem. When the
 * paths are sound and the walk found its configuration, it runs the database scan and turns what
 * the scan recorded for each database into an action text. The saved preview and recorder are put
 * back before it returns.
 */
#include "shell/board_check.h"

#include <memory>
#include <sstream>

#include "board/database_walk.h"
#include "board/file_database.h"
#include "board/file_record.h"
#include "board/net_entry.h"
#include "board/sequence_number.h"
#include "board/statistics_file.h"
#include "board/sys_paths_file.h"
#include "board/user_file.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "describe/archiver_config.h"
#include "platform/text_encoding.h"
#include "shell/preview_directory.h"
#include "shell/run_account.h"
#include "sync/database_scan.h"

namespace marlwick {
namespace {

// A field of SYSPATHS.CFG and what a run does in its directory.
struct SysPathUse {
  const char* field;
  // Selects the SysPathsRecord string this entry checks, so one loop can read every field through
  // the same table.
  std::string SysPathsRecord::*member;
  bool read;     // the program reads the field at all
  bool written;  // a run writes files there
};

// Rows are checked and reported in this order; an entry with read false is only ever reported as
// "not read" and never becomes a problem.
constexpr SysPathUse kSysPathUses[] = {
    {"HomePath", &SysPathsRecord::HomePath, true, true},
    {"Path1", &SysPathsRecord::Path1, false, false},
    {"DataPath", &SysPathsRecord::DataPath, true, true},
    {"Path3", &SysPathsRecord::Path3, false, false},
    {"TextPath", &SysPathsRecord::TextPath, true, false},
    {"Path5", &SysPathsRecord::Path5, false, false},
    {"TempPath", &SysPathsRecord::TempPath, true, true},
    {"FileDbPath", &SysPathsRecord::FileDbPath, true, true},
    {"Path8", &SysPathsRecord::Path8, false, false},
    {"ScratchPath", &SysPathsRecord::ScratchPath, true, true},
};

// States are tried in a fixed order (not read, empty, unmapped, missing or unreachable, not
// writable), and the first that applies is returned, so a finding carries one state; problem is
// raised only for a field RunNeedsSysPath says a run needs.
PathFinding CheckPath(Env& env, const SysPathUse& use, const std::string& value) {
  // Starts as "ok" with no directory and no problem; board_path is trimmed here, while the blank
  // test below sees the raw field.
  PathFinding found{use.field, Trim(value), "", "ok", "", false};
  if (!use.read) {
    found.state = "not read";
    return found;
  }
  // Only a directory a run cannot do without is a problem; the text and scratch directories
  // serve archive comments and are emptied when they are there.
  bool needed = RunNeedsSysPath(use.member);
  if (IsBlankSysPath(value)) {
    found.state = "empty";
    // A run refuses to start without it.
    found.problem = needed;
    return found;
  }
  // On failure the directory is cleared so that "" keeps meaning "names nothing on this system".
  if (Status s = env.NativePath(found.board_path, &found.directory); !s.ok()) {
    found.directory.clear();
    found.state = "unmapped";
    found.detail = s.message();
    found.problem = needed;
    return found;
  }
  std::string why;
  switch (GetDirectoryState(env, found.board_path, &why)) {
    case DirectoryState::kAbsent:
      found.state = "missing";
      found.problem = needed;
      return found;
    case DirectoryState::kUnreachable:
      found.state = "unreachable";
      found.detail = why;
      found.problem = needed;
      return found;
    case DirectoryState::kPresent:
      break;
  }
  // Only fields a run writes in are tested for writing, so a present TextPath stays "ok" even if
  // it is read-only.
  if (use.written) {
    if (Status s = env.CheckCanWriteIn(found.board_path); !s.ok()) {
      found.state = "not writable";
      found.detail = s.message();
      found.problem = needed;
    }
  }
  return found;
}

void CheckPaths(RunContext& context, BoardCheck& check) {
  for (const SysPathUse& use : kSysPathUses) {
    // Each PathFinding is kept whether or not it is a problem, so the text table shows every field
    // and CheckBoard's usable lambda can look fields up by name.
    PathFinding found = CheckPath(context.env, use, context.SysPaths.*use.member);
    if (found.problem) {
      // For a blank field the path part is dropped, e.g. "SYSPATHS.CFG TempPath: empty"; a detail
      // is added in parentheses.
      check.problems.push_back(
          "SYSPATHS.CFG " + found.field + (found.board_path.empty() ? "" : " " + found.board_path) +
          ": " + found.state + (found.detail.empty() ? "" : " (" + found.detail + ")"));
    }
    check.paths.push_back(std::move(found));
  }
}

void ReadFacts(RunContext& context, BoardCheck& check) {
  BoardFacts& facts = check.facts;
  // Marked read before any reading, so the numbers section is shown even when some of the values
  // below stay empty.
  facts.read = true;
  bool failed = false;
  facts.uploader = Trim(GetUser(context, 1, failed).Text(UserRecordLayout::kUserName));
  facts.system_id = GetNetEntry(context, 1, "systemid", failed);
  int32_t next = 0;
  // A failed sequence or statistics read leaves its optional empty, shown as "-", and adds one
  // problem naming the file.
  if (Status s = PeekSeqNum(context, &next, &facts.sequence_file); s.ok()) {
    facts.next_sequence = next;
  } else {
    check.problems.push_back(std::string(kSeqNumFileName) + ": " + s.message());
  }
  int32_t at52 = 0, at56 = 0;
  if (Status s = ReadStatistics(context, &at52, &at56, &facts.statistics_file); s.ok()) {
    facts.statistics_at52 = at52;
    facts.statistics_at56 = at56;
  } else {
    check.problems.push_back(std::string(kStatisticsFileName) + ": " + s.message());
  }
}

void CheckArchivers(RunContext& context, BoardCheck& check) {
  std::string config;
  Status read = ReadArchiverConfig(context.env, context.SysPaths.HomePath, &config);
  // A missing ARCS.CFG is not a problem (archives are then described without it); any other read
  // failure is.
  check.archivers_file = !read.not_found();
  if (!read.ok()) {
    if (check.archivers_file) check.problems.push_back(read.message());
    return;
  }
  check.archivers = ArchiverUses(context.env, config);
  for (const ArchiverUse& use : check.archivers) {
    // Checks the extractor and the commenter alike: an empty name means none is configured and is
    // skipped, while a configured program that was not found becomes a problem.
    for (const auto& [program, found] : {std::pair(use.extractor, use.extractor_found),
                                         std::pair(use.commenter, use.commenter_found)}) {
      if (program.empty() || found) continue;
      check.problems.push_back("ARCS.CFG: the archiver " + program + " (signature " +
                               use.signature + ") is not installed");
    }
  }
}

// Every database of the walk, CD-ROMs too, with what can be known before a scan.
void ListDatabases(RunContext& context, BoardCheck& check) {
  DatabaseWalkHooks hooks;
  // Lists CD-ROM databases too, so the table shows them even when the scan passes them over.
  hooks.every_cd_rom = true;
  hooks.process_database = [&](DatabaseRecord& db, const WalkPosition&) {
    DatabaseFinding found;
    FileDatabase database(context, db.Text(DatabaseRecordLayout::kName));
    found.name = database.name();
    found.group = Trim(db.Text(DatabaseRecordLayout::kGroup));
    found.board_path = Trim(db.Text(DatabaseRecordLayout::kPath));
    found.cd_rom = db.Int(DatabaseRecordLayout::kCdRom) != 0;
    if (!context.env.NativePath(found.board_path, &found.directory).ok()) found.directory.clear();
    FileAttributes records;
    if (context.env.GetAttributes(database.live_records(), &records).ok()) {
      // Integer division counts whole records only, so a trailing partial record is not counted;
      // records stays empty when the file's attributes cannot be read.
      found.records = static_cast<int64_t>(records.size / FileRecordLayout::kRecordSize);
    }
    found.network = FileExists(context.env, database.network_marker());
    std::string pending;
    // Each pending step ends in ", then " because AddActions appends the main action, giving e.g.
    // "complete an earlier run's move back, then keep it".
    if (database.MoveBackPending()) pending += "complete an earlier run's move back, then ";
    if (database.EntriesWaiting()) pending += "offer waiting network entries to their spool, then ";
    found.action = pending;
    check.databases.push_back(std::move(found));
  };
  Status walked = WalkDatabases(context, hooks, &check.walked);
  if (!walked.ok()) {
    check.problems.push_back(walked.message());
  } else if (!check.walked) {
    check.problems.push_back("DBGROUP.CFG or DATABASE.CFG is missing from HomePath " +
                             Trim(context.SysPaths.HomePath));
  }
}

// What the database scan did to each database in a preview.
void AddActions(const RunContext& context, const RunAccount& account,
                const std::set<std::string>& held, BoardCheck& check) {
  // Cases are tried in order: not reached by the scan, scan failure, held, emptied, records
  // removed, kept; only the first that matches sets the action.
  for (DatabaseFinding& found : check.databases) {
    const DatabaseAccount* scanned = account.Find(found.name);
    std::string action;
    if (scanned == nullptr) {
      // A database the scan never recorded is explained as a CD-ROM passed over unless /SCD was
      // given.
      action = found.cd_rom && !context.options.ScanCDROMs
                   ? "pass it over: on a CD-ROM (/SCD scans it)"
                   : "not reach it";
    } else if (!scanned->failures.empty()) {
      // The scan names the database in its failure; the line already does.
      std::string text = scanned->failures.front().text;
      std::string named = "Database " + found.name + ": ";
      // rfind at position 0 is a prefix test; "Database X: reason" becomes "reason" because the
      // problem line below already names X.
      if (text.rfind(named, 0) == 0) text.erase(0, named.size());
      action = "leave it alone: " + text;
      found.problem = true;
    } else if (held.count(found.name) > 0) {
      found.held = true;
      action = "leave it alone: held by another program";
      found.problem = true;
    } else if (!scanned->removed.empty() &&
               scanned->removed.front().file_name == kEmptiedDatabaseEntry) {
      action = "empty it: its directory is missing (the journal keeps the records)";
      found.problem = true;
    } else if (!scanned->removed.empty()) {
      size_t n = scanned->removed.size();
      // For example three removed entries give "keep it; remove 3 records whose files are gone".
      action = "keep it; remove " + std::to_string(n) +
               (n == 1 ? " record whose file is gone" : " records whose files are gone");
    } else {
      action = "keep it";
    }
    found.action += action;
    if (found.problem) check.problems.push_back("database " + found.name + ": " + action);
  }
}

// The database scan of a run, on the preview's layer, told to the context's recorder.
Status PreviewDatabaseScan(RunSession& session, PreviewEnv& env) {
  RunContext& context = session.context;
  std::optional<PreviewDirectory> work;
  // If the preview's work directory cannot be set up, the scan is not run and that failure is
  // returned.
  if (Status begun = BeginPreview(env, context.SysPaths, &work); !begun.ok()) return begun;
  // Clears what the context has already reported and resets progress so the scan starts from fresh
  // state and SkippedDatabases reflects this scan only.
  context.reported_once.clear();
  session.progress.Reset();
  ScanDatabases(session);
  env.End();
  // The scan's own failures reach the check through the recorder's account, not through this
  // status.
  return Status::OK();
}

}  // namespace

BoardCheck CheckBoard(RunSession& session, PreviewEnv& env) {
  RunContext& context = session.context;
  BoardCheck check;
  // What a run would write to its logs is kept here instead; its failures are problems.
  RunAccount account;
  // The preview needs streams to write to; what it writes there is not read by the check.
  std::ostringstream unused_entries, unused_errors;
  BoardTextDisplay display;
  Preview preview{unused_entries, unused_errors, display};
  const Preview* outer = context.preview;
  RunRecorder* recorder = context.recorder;
  context.preview = &preview;
  // The original preview and recorder are restored at the end, so every path out of this function
  // must pass through those two lines.
  context.recorder = &account;

  CheckPaths(context, check);
  if (Status s = CheckWorkDirectories(context.env, context.SysPaths); !s.ok()) {
    check.problems.push_back(s.message());
  }
  // Taken before facts, archivers and databases are read, so it reflects only the path and
  // work-directory checks.
  bool paths_ready = check.problems.empty();
  // A directory that cannot be read is one problem, not one for each file in it.
  auto usable = [&](const char* field) {
    for (const PathFinding& path : check.paths) {
      if (path.field == field) return !path.problem;
    }
    return false;
  };
  if (usable("DataPath")) ReadFacts(context, check);
  check.home_read = usable("HomePath");
  if (check.home_read) {
    CheckArchivers(context, check);
    ListDatabases(context, check);
  }
  // The scan runs only with sound paths and a found configuration; otherwise every listed database
  // gets a "not checked" action instead.
  if (paths_ready && check.walked) {
    if (Status s = PreviewDatabaseScan(session, env); !s.ok()) {
      check.problems.push_back(s.message());
    }
    AddActions(context, account, session.progress.SkippedDatabases(), check);
  } else {
    for (DatabaseFinding& found : check.databases)
      found.action += "not checked: SYSPATHS.CFG has problems";
  }
  // Failures the account did not attribute to a database are added as problems with their
  // procedure's name.
  for (const LoggedFailure& failure : account.other_failures()) {
    check.problems.push_back(failure.procedure + ": " + failure.text);
  }
  context.preview = outer;
  context.recorder = recorder;
  return check;
}

}  // namespace marlwick
