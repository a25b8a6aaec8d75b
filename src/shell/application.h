#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "common/event_pump.h"
#include "common/run_context.h"
#include "platform/env.h"
#include "shell/handover_protocol.h"
#include "shell/main_window.h"
#include "shell/main_window_events.h"
#include "shell/main_window_view.h"
#include "shell/preview_env.h"
#include "shell/run_account.h"
#include "shell/run_driver.h"
#include "shell/run_watcher.h"
#include "shell/start_arguments.h"
#include "shell/watch_mode.h"
#include "sync/run_session.h"

namespace marlwick {

// How start-up or the window ended, as the process's exit status. A stop signal overrides
// every one of them (see ExitCode).
enum class ExitStatus {
  kDone = 0,              // a run, help or version, or the window closed
  kNoSysPaths = 1,        // SYSPATHS.CFG missing from the current directory, or -C failed
  kAlreadyRunning = 2,    // another copy runs for this board, or its lock file is no file
  kRunFailed = 3,         // the run failed (see BRDERROR.LOG), or root could not become the
                          // board's owner
  kNoTerminal = 4,        // a normal start where no window can be shown
  kWindowTakesOver = -1,  // normal start: the window's event loop keeps the program alive
};

// The program: start-up and its switches, the quiet and preview runs, and the main window's
// handlers, over one run session; each synchronisation is the run driver's.
class Application : public EventPump, public MainWindowEvents {
 public:
  Application(Env& env, MainWindowView& view);
  ~Application() override;

  // Start-up from the program's arguments: the console conventions (help, version, -C) come
  // first, before the board is looked at or locked; then Main with the other arguments.
  ExitStatus Start(const StartArguments& arguments, std::ostream& out, std::ostream& err);

  // The board's start-up. `command_line` is the text after the program's path; the help and
  // version texts go to `out` before any window exists, warnings and the reason a start
  // cannot go on to `err`.
  ExitStatus Main(const std::string& command_line, std::ostream& out, std::ostream& err);

  // Someone watches standard error on a terminal: a quiet run shows them its progress and
  // summary, and a start refused beside a running copy says so. Null (the default) under
  // cron, where only failures speak.
  void SetWatcher(RunWatcher* watcher) { watcher_ = watcher; }

  // No one reads standard output (a desktop program started from Explorer): the help and
  // version texts are shown as message boxes instead.
  void ShowMessagesInBoxes() { messages_in_boxes_ = true; }

  // The window's message loop, after a normal start: until the window closes or the program
  // is told to end.
  ExitStatus RunWindow();

  // The process's exit status for an outcome: 128 plus the number of a stop signal when one
  // came, else the outcome's own.
  int ExitCode(ExitStatus status);

  // MainWindowEvents
  void Click(Control control) override;
  bool CloseRequested() override { return RequestClose(); }
  bool OpenWebLink() override;
  bool AbandonDialogs() override { return env_.StopSignal() != 0; }

  // EventPump: the engine's yield to the window.
  void DoEvents() override;

  // Closing by any way: true when the window may close and the program end.
  bool RequestClose();
  bool Form_QueryUnload();
  bool Form_Unload();

  frmMain& form() { return form_; }
  RunContext& context() { return context_; }
  RunSession& session() { return session_; }
  bool closed() const { return closed_; }

 private:
  void ApplySwitches(const std::string& command_line);
  // --removed: the journal's records, on `out`.
  ExitStatus ListRemoved(std::ostream& out, std::ostream& err);
  // --restore: a database's records (its name as typed) put back from the journal, those
  // removed since `since` when given.
  ExitStatus Restore(const std::string& database, std::optional<int64_t> since, std::ostream& out,
                     std::ostream& err);
  // The answer to --help or --version: printed as it stands, or a box titled "Marlwick".
  void Answer(std::ostream& out, const std::string& text, MessageIcon icon);
  // A message of start-up: a message box, or printed to `out` where someone reads it.
  void ShowMessage(std::ostream& out, const std::string& text, const std::string& title,
                   MessageIcon icon);
  // One quiet synchronisation, shown to the watcher if there is one.
  ExitStatus QuietRun(std::ostream& err);
  // A run that changes nothing on the board: what it would write to the run log goes to
  // `out`, then the summary line; error lines go to `err`.
  ExitStatus PreviewRun(std::ostream& out, std::ostream& err);
  // --watch: synchronises the board, then each database whose directory changes, until a stop
  // signal; each synchronisation's summary goes to `err` as one line.
  ExitStatus Watch(std::ostream& err);
  // A watcher's answer to a later start's request (none: one it could not read).
  HandoverAnswer Serve(const std::optional<HandoverRequest>& request, WatchMode& mode);
  // A quiet run or a restore handed to the watcher of the board (process `watcher_process`):
  // what it answers is printed as the start itself would print it, and its status returned.
  ExitStatus HandOver(const HandoverRequest& request, int64_t watcher_process, std::ostream& out,
                      std::ostream& err);
  // --check: how the board is read, on `out`; nothing is changed.
  ExitStatus Check(std::ostream& out);
  // With --report: writes the report of the run that began at `started` (`mode` names how it
  // was started) and readies the account for the next run. False when the report could not be
  // written, which is said on `err`, or in a message box where there is none.
  bool WriteReport(const char* mode, const LocalTime& started, const RunSummary& summary,
                   bool completed, std::ostream* err);
  // The report's text of the run that began at `started`, from what the account holds.
  std::string ReportText(const char* mode, const LocalTime& started, const RunSummary& summary,
                         bool completed);
  // Writes a report's text to the --report file; as WriteReport.
  bool SaveReport(const std::string& document, std::ostream* err);
  void cmdStop_Click();
  void TakeActivationRequest();

  // The real layer, which refuses a preview's writes outside its own directory.
  PreviewEnv env_;
  RunContext context_;
  RunSession session_;
  frmMain form_;
  RunDriver driver_{context_, session_, form_};
  std::unique_ptr<InstanceLock> instance_lock_;
  RunWatcher* watcher_ = nullptr;
  // Set while a quiet run runs: the watcher hears of its progress then only, never of a
  // preview (whose entries go to standard output) or of the steps before the run.
  RunWatcher* watching_ = nullptr;
  bool closed_ = false;
  bool messages_in_boxes_ = false;
  // What Start was asked of the removal journal, for Main.
  struct JournalRequest {
    StartArguments::Request request = StartArguments::Request::kRun;
    std::string database;
    std::optional<int64_t> since;
  };
  JournalRequest journal_request_;
  // --json with --check.
  bool check_json_ = false;
  // --report FILE: where each run's report goes, and the run's account it is made of.
  std::optional<std::string> report_path_;
  RunAccount account_;
  // Watch mode: the channel's requests are the watcher's to take, and the answer a later
  // start gets for the last synchronisation of the whole board.
  bool serving_requests_ = false;
  HandoverAnswer last_board_run_;
};

}  // namespace marlwick
