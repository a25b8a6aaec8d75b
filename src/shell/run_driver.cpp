#include "shell/run_driver.h"

#include <optional>
#include <string>

#include "board/statistics_file.h"
#include "board/sys_paths_file.h"
#include "common/board_paths.h"
#include "common/date_time.h"
#include "common/error_log.h"
#include "common/file_helpers.h"
#include "common/run_log.h"
#include "common/settings.h"
#include "common/trap.h"
#include "shell/command_line.h"
#include "sync/database_scan.h"
#include "sync/directory_scan.h"

namespace marlwick {

void RunDriver::OpenRemovalJournal() {
  int64_t now = GetUnixTime(context_.env, 0);
  session_.journal.emplace(context_.env, context_.SysPaths.HomePath, now);
  int64_t keep_days = PositiveNumberSetting(kKeepDaysVariable, kDefaultKeepDays, 36500);
  // A journal that cannot be tidied now is tidied by a later run; a journal that cannot take
  // this run's removals keeps their databases as they are.
  if (Status tidied = session_.journal->Tidy(now - keep_days * 86400); !tidied.ok()) {
    LogFailure(context_, "UpdateFiles", "modMarlwick", JournalFailure(tidied).message());
  }
}

bool RunDriver::UpdateFiles(const std::string& database) {
  MainWindowView& view = form_.view();
  RunProgress& progress = session_.progress;
  bool completed = false;
  std::optional<LocalTime> ended;
  context_.RunActive = true;
  view.SetBusyPointer(true);
  form_.EnterRunState();
  progress.Reset();
  session_.describer.BeginRun();
  progress.SetPhase(ScanPhase::kStarting);
  session_.statistics_pending = 0;
  session_.lost_databases.clear();
  context_.reported_once.clear();
  context_.StopRequested = 0;
  if (!context_.QuietMode) view.SetFocus(Control::cmdStop);

  TrapAndLog(context_, "UpdateFiles", "modMarlwick", [&] {
    ThrowIfFailed(CheckRunPaths(context_.SysPaths));
    ThrowIfFailed(CheckWorkDirectories(context_.env, context_.SysPaths));
    std::string run_log = BoardFilePath(context_.SysPaths.HomePath, kRunLogName);
    bool whole_board = database.empty();
    if (context_.preview == nullptr) {
      CloseRunLog(context_);
      if (whole_board) DeleteFileIfExists(context_.env, run_log);
      OpenRemovalJournal();
    }
    context_.run_log_header_due = !whole_board;
    session_.only_database = database;
    ScanDatabases(session_);
    ScanDirectories(session_);
    // Each database counted its files as it gained them; what is left is what they could not.
    ThrowIfFailed(AddToStatistics(context_, session_.statistics_pending));
    if (whole_board && !FileExists(context_.env, run_log)) MarlwickLog(context_, "", "", "", false);
    DeleteFileIfExists(context_.env, BoardFilePath(context_.SysPaths.ScratchPath, "*.*"));
    bool signalled = context_.StopSignalled();
    progress.SetPhase(context_.StopRequested != 0 || signalled ? ScanPhase::kStopped
                                                               : ScanPhase::kFinished);
    progress.SetPercentDone(std::nullopt);
    ended = context_.env.Now();
    // A program told to end waits for nobody to close a message.
    if (!context_.QuietMode && !signalled) {
      view.ShowMessage("Scanning Completed.", kAppTitle, MessageIcon::kInformation);
    }
    completed = true;
  });
  last_run_ended_ = ended.value_or(context_.env.Now());
  session_.only_database.clear();
  context_.run_log_header_due = false;
  CloseRunLog(context_);
  session_.journal.reset();
  // After a failure of its own steps the run still returns the window to idle, so that it can
  // be used and closed again.
  context_.RunActive = false;
  form_.EnterIdleState();
  view.SetBusyPointer(false);
  return completed;
}

RunSummary RunDriver::Run(bool wait_for_last_batch, bool* completed, const std::string& database) {
  // The first run also answers for the lines the start-up wrote.
  int64_t failures_before = failures_counted_;
  int64_t unwritten_before = unwritten_counted_;
  *completed = UpdateFiles(database);
  // The last batch may still be putting the board's comment into an archive, or extracting
  // into a preview's directory, which must not go before it ends.
  if (wait_for_last_batch) session_.describer.WaitForLastBatch();
  failures_counted_ = context_.failures_logged;
  unwritten_counted_ = context_.failures_unwritten;
  const RunProgress& progress = session_.progress;
  RunSummary summary{progress.FilesAdded(),
                     progress.FilesRemoved(),
                     progress.DatabasesSkipped(),
                     context_.failures_logged - failures_before,
                     context_.failures_unwritten - unwritten_before,
                     context_.env.StopSignal(),
                     context_.first_unreported_failure,
                     session_.lost_databases};
  context_.first_unreported_failure.clear();
  return summary;
}

}  // namespace marlwick
