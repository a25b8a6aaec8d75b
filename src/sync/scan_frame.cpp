#include "sync/scan_frame.h"

#include "board/database_walk.h"
#include "common/trap.h"
#include "sync/progress_figure.h"

namespace marlwick {

void RunScan(RunSession& session, const ScanFrame& frame,
             const std::function<void(DatabaseRecord& database)>& scan) {
  RunContext& context = session.context;
  RunProgress& progress = session.progress;
  progress.SetPhase(frame.phase);
  progress.SetPercentDone(frame.progress_offset);
  TrapAndLog(context, frame.procedure, "modMarlwick", [&] {
    DatabaseWalkHooks hooks;
    hooks.process_database = [&](DatabaseRecord& database, const WalkPosition& position) {
      progress.SetDatabasePosition(position.database_number, position.database_count);
      scan(database);
    };
    hooks.after_database = [&](const WalkPosition& position) {
      // With no group records there is no figure; the last one stays.
      if (auto figure = ProgressFigure(position, frame.progress_offset)) {
        progress.SetPercentDone(figure);
      }
      context.events.DoEvents();
    };
    hooks.after_group = hooks.after_database;
    WalkDatabases(context, hooks);
  });
}

}  // namespace marlwick
