#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "common/run_context.h"
#include "platform/env.h"
#include "shell/main_window.h"
#include "shell/main_window_view.h"
#include "sync/directory_listing.h"
#include "sync/sync_session.h"

namespace marlwick {

// How start-up ended, as the process's exit status.
enum class ExitStatus {
  kDone = 0,              // a run, help or version
  kNoSysPaths = 1,        // SYSPATHS.CFG missing from the current directory
  kAlreadyRunning = 2,    // another copy holds the single-instance lock
  kRunFailed = 3,         // the run driver's own steps failed (see BRDERROR.LOG)
  kWindowTakesOver = -1,  // normal start: the window's event loop keeps the program alive
};

// The program: start-up, the run driver and the main window's handlers over one run context.
class Application {
 public:
  Application(Env& env, MainWindowView& view);

  // Start-up. `command_line` is the text after the program's path; the help and version
  // texts go to `out` before any window exists.
  ExitStatus Main(const std::string& command_line, std::ostream& out);

  // One synchronisation run. False when the run driver's own steps failed.
  bool UpdateFiles();

  // The window's events.
  void cmdUpdate_Click() { UpdateFiles(); }
  void cmdStop_Click();
  void mnuHelpAbout_Click() { form_.view().ShowAbout(); }
  // Closing by any way: true when the window may close and the program end.
  bool RequestClose();
  bool Form_QueryUnload();
  bool Form_Unload();

  frmMain& form() { return form_; }
  RunContext& context() { return context_; }
  SyncSession& session() { return session_; }

 private:
  void ApplySwitches(const std::string& command_line);

  Env& env_;
  DirectoryListing listing_;
  frmMain form_;
  RunContext context_;
  SyncSession session_;
  std::unique_ptr<InstanceLock> instance_lock_;
};

}  // namespace marlwick
