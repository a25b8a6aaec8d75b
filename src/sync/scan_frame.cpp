/*
 * Runs the frame both scans share and reports databases that cannot be worked on. RunScan sets the
 * phase and first percentage, then drives WalkDatabases with hooks that skip all but the session's
 * chosen database and wrap each selected database's work in its own trap. Failures inside one
 * database are rethrown with the database's name in front, so that trap logs them and the walk
 * goes on. A failure of the walk itself reaches the outer trap and ends the scan.
 * ReportUnavailable turns a failed status into a run-log line, a thrown failure, or nothing when
 * it was already reported.
 */
#include "sync/scan_frame.h"

#include <memory>

#include "board/database_walk.h"
#include "common/file_helpers.h"
#include "common/run_log.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/text_encoding.h"
#include "sync/database_scan.h"
#include "sync/progress_figure.h"

namespace marlwick {

void RunScan(RunSession& session, const ScanFrame& frame,
             const std::function<void(DatabaseRecord& database)>& scan) {
  RunContext& context = session.context;
  RunProgress& progress = session.progress;
  progress.SetPhase(frame.phase);
  // The offset is the figure shown before any record is walked; it stays until the first record
  // yields a figure of its own.
  progress.SetPercentDone(frame.progress_offset);
  TrapAndLog(context, frame.procedure, "modMarlwick", [&] {
    DatabaseWalkHooks hooks;
    // A failure ends only the work on its database, whose live files stay as they were;
    // the scan goes on with the next one.
    hooks.process_database = [&](DatabaseRecord& db, const WalkPosition& position) {
      // The position is set before the filter, so the database count advances over skipped
      // databases too.
      progress.SetDatabasePosition(position.database_number, position.database_count);
      // The name is trimmed and upper-cased before the comparison, so only_database matches only
      // when it is held in that form.
      std::string name = UpperCase(Trim(db.Text(DatabaseRecordLayout::kName)));
      if (!session.only_database.empty() && name != session.only_database) return;
      RunRecorder* recorder = context.recorder;
      if (recorder != nullptr) recorder->DatabaseBegun(name);
      TrapAndLog(context, frame.procedure, "modMarlwick", [&] {
        try {
          scan(db);
        } catch (const ProcedureFailure& failure) {
          throw ProcedureFailure(failure.status().Prefixed("Database " + name + ": "));
        } catch (const std::exception& failure) {
          throw ProcedureFailure("Database " + name + ": " + failure.what());
        }
      });
      if (recorder != nullptr) recorder->DatabaseEnded();
    };
    hooks.after_database = [&](const WalkPosition& position) {
      // With no group records there is no figure; the last one stays.
      if (auto figure = ProgressFigure(position, frame.progress_offset)) {
        progress.SetPercentDone(figure);
      }
      // Lets the window handle input between records of a long walk.
      context.events.DoEvents();
    };
    // Group records share the database handler, so the figure is refreshed after every record of
    // the walk.
    hooks.after_group = hooks.after_database;
    bool walked = false;
    // A failed walk status becomes an exception here, which the outer trap logs under the scan's
    // procedure name.
    ThrowIfFailed(WalkDatabases(context, hooks, &walked));
  });
}

void ReportUnavailable(RunSession& session, const FileDatabase& database, const Status& status) {
  // An OK status reports nothing.
  if (status.ok()) return;
  // Met by both scans; named once.
  if (status.untrusted() && !session.context.reported_once.insert(status.message()).second) {
    return;
  }
  if (status.sharing_violation()) {
    // A sharing violation is logged and not thrown, so the scan goes on with its other databases.
    LogLockedDatabase(session, database.name());
    return;
  }
  Env& env = database.env();
  std::unique_ptr<File> reader;
  // A failed lock probe together with a successful shared read open marks a record file that can
  // be read but not written; the reader exists only for this test.
  bool records_read_only = !ProbeFileLock(env, database.live_records()).ok() &&
                           env.OpenFile(database.live_records(), Access::kRead, Share::kDenyNone,
                                        Disposition::kOpenExisting, &reader)
                               .ok();
  if (records_read_only) {
    MarlwickLog(session.context, "ERROR", database.name(), kLockedDatabaseText, false);
  }
  // Every other failure is thrown, including one that just got the locked line, so the scan's trap
  // logs it with the database's name.
  throw ProcedureFailure(status);
}

}  // namespace marlwick
