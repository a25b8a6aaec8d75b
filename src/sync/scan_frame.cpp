#include "sync/scan_frame.h"

#include <string>

#include "board/database_walk.h"
#include "common/run_log.h"
#include "common/trap.h"
#include "sync/database_scan.h"
#include "sync/window_figures.h"

namespace marlwick {

void RunScan(SyncSession& session, const ScanFrame& frame,
             const std::function<void(DatabaseRecord& database)>& scan) {
  RunContext& context = session.context;
  WindowPort& window = context.window;
  window.SetLabelText(Label::kScanStatus, frame.status);
  window.SetLabelText(Label::kPctDone, "(" + std::to_string(frame.progress_offset) + "%)");
  TrapAndLog(context, frame.procedure, "modMarlwick", [&] {
    DatabaseWalkHooks hooks;
    hooks.process_database = scan;
    hooks.after_database = [&](const WalkPosition& position) {
      ShowProgress(window, position, frame.progress_offset);
    };
    hooks.after_group = hooks.after_database;
    WalkDatabases(context, hooks);
  });
}

void ReportMoveBack(RunContext& context, const char* procedure, const std::string& db_name,
                    const Status& moved) {
  if (moved.sharing_violation()) {
    MarlwickLog(context, "ERROR", db_name, kLockedDatabaseText, false);
  } else if (!moved.ok()) {
    LogError(context.env, procedure, context.AppVersion, "modMarlwick", moved.message(),
             kErrorLogName);
  }
}

}  // namespace marlwick
