#pragma once

#include <cstdint>

#include "common/run_context.h"
#include "shell/main_window.h"
#include "shell/run_watcher.h"
#include "sync/run_session.h"

namespace marlwick {

// One synchronisation from its start to its end, as the window's Update button, a quiet run
// and a preview start it: the database scan, the directory scan, the statistics, the run log
// and the scratch directory, with the window in its run state meanwhile.
class RunDriver {
 public:
  RunDriver(RunContext& context, RunSession& session, frmMain& form)
      : context_(context), session_(session), form_(form) {}

  // UpdateFiles and what it did. The first run also answers for the error-log lines the
  // start-up wrote; each later one for its own. A run in the window leaves its last batch
  // running; a quiet run or a preview waits for it (`wait_for_last_batch`), as the process
  // ends next. A run of one `database` (watch mode) keeps the run log and adds its entries,
  // after a header of its own, only when it has any.
  RunSummary Run(bool wait_for_last_batch, bool* completed, const std::string& database = "");

  // When the last run's work ended: before the window's completion box, which waits for the
  // person at the window.
  const LocalTime& last_run_ended() const { return last_run_ended_; }

 private:
  // One synchronisation run. False when the run driver's own steps failed.
  bool UpdateFiles(const std::string& database);
  // Opens the board's removal journal for a run that changes the board, dropping what it
  // need not keep any more.
  void OpenRemovalJournal();

  RunContext& context_;
  RunSession& session_;
  frmMain& form_;
  LocalTime last_run_ended_;
  // The error-log lines counted into a run's summary so far.
  int64_t failures_counted_ = 0;
  int64_t unwritten_counted_ = 0;
};

}  // namespace marlwick
