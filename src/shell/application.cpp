#include "shell/application.h"

#include "board/sys_paths_file.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/run_log.h"
#include "common/text.h"
#include "common/trap.h"
#include "shell/command_line.h"
#include "shell/statistics_file.h"
#include "sync/change_directory.h"
#include "sync/database_scan.h"
#include "sync/directory_scan.h"

namespace marlwick {
namespace {

struct Switch {
  const char* short_form;
  const char* long_form;
  Control box;
};

constexpr Switch kSwitches[] = {
    {"/ID", "/IMPORTDESC", Control::ImportDiz},
    {"/FBBS", "/FILESBBS", Control::UseFilesBbs},
    {"/FND", "/FILENAMEDESC", Control::UseFilenameDesc},
    {"/H", "/HATCH", Control::HatchNetwork},
    {"/DO", "/DELOFFLINE", Control::DeleteOffline},
    {"/SCD", "/SCANCDROMS", Control::ScanCDROMs},
};

// Message box text as standard output shows it: title, a blank line, the text, LF line ends.
void PrintMessage(std::ostream& out, const std::string& title, const std::string& text) {
  out << title << "\n\n" << ReplaceText(text, kCrLf, "\n") << "\n";
  out.flush();
}

}  // namespace

Application::Application(Env& env, MainWindowView& view)
    : env_(env), listing_(env), form_(view, listing_), context_(env, form_), session_(context_) {}

ExitStatus Application::Main(const std::string& command_line, std::ostream& out) {
  context_.AppVersion = kAppVersion;
  context_.RunActive = true;
  context_.QuietMode = false;
  // Only another copy holding the lock stops this one; a lock that cannot be made at all
  // (no runtime directory, say) leaves the program unguarded rather than unable to run.
  if (env_.AcquireInstanceLock(kAppTitle, &instance_lock_).sharing_violation()) {
    return ExitStatus::kAlreadyRunning;
  }
  if (!GetCommandLineParam(command_line, "/?").empty()) {
    PrintMessage(out, kCommandLineHelpTitle, CommandLineHelpText());
    return ExitStatus::kDone;
  }
  if (!GetCommandLineParam(command_line, "/VER").empty() ||
      !GetCommandLineParam(command_line, "/VERSION").empty()) {
    PrintMessage(out, kAppTitle, context_.AppVersion);
    return ExitStatus::kDone;
  }
  form_.EnterStartupState();
  if (!LoadSysPaths(context_)) return ExitStatus::kNoSysPaths;
  ChangeDirectory(session_, TrimRight(context_.SysPaths.HomePath));

  MainWindowView& view = form_.view();
  if (ParamToBool(GetCommandLineParam(command_line, "/Q")) ||
      ParamToBool(GetCommandLineParam(command_line, "/QUIET"))) {
    context_.QuietMode = true;
  } else {
    view.Show();
  }
  ApplySwitches(command_line);
  view.ProcessPendingEvents();

  if (context_.QuietMode) {
    bool completed = UpdateFiles();
    // The last batch may still be putting the board's comment into an archive.
    session_.describer.WaitForLastBatch();
    return completed ? ExitStatus::kDone : ExitStatus::kRunFailed;
  }
  context_.RunActive = false;
  form_.EnterIdleState();
  view.Show();
  return ExitStatus::kWindowTakesOver;
}

void Application::ApplySwitches(const std::string& command_line) {
  for (const Switch& s : kSwitches) {
    std::string short_value = GetCommandLineParam(command_line, s.short_form);
    std::string long_value = GetCommandLineParam(command_line, s.long_form);
    if (short_value.empty() && long_value.empty()) continue;
    form_.SetValue(s.box, ParamToBool(short_value) || ParamToBool(long_value) ? 1 : 0);
  }
}

bool Application::UpdateFiles() {
  MainWindowView& view = form_.view();
  bool completed = false;
  context_.RunActive = true;
  view.SetBusyPointer(true);
  form_.EnterRunState();
  form_.SetLabelText(Label::kFilesAdded, "0");
  form_.SetLabelText(Label::kFilesRemoved, "0");
  form_.SetLabelText(Label::kScanStatus, "Starting");
  for (Label label : {Label::kPctDone, Label::kCurrentDB, Label::kCurrentDirectory}) {
    form_.SetLabelText(label, "");
  }
  context_.StopRequested = 0;
  if (!context_.QuietMode) view.SetFocus(Control::cmdStop);

  TrapAndLog(context_, "UpdateFiles", "modMarlwick", [&] {
    std::string run_log = BoardFilePath(context_.SysPaths.HomePath, kRunLogName);
    DeleteFileIfExists(env_, run_log);
    ScanDatabases(session_);
    ScanDirectories(session_);
    AddToStatistics(context_, std::stoll(Trim(form_.LabelText(Label::kFilesAdded))));
    if (!FileExists(env_, run_log)) MarlwickLog(context_, "", "", "", false);
    DeleteFileIfExists(env_, BoardFilePath(context_.SysPaths.ScratchPath, "*.*"));
    form_.SetLabelText(Label::kScanStatus, context_.StopRequested != 0 ? "Stopped" : "Finished");
    form_.SetLabelText(Label::kPctDone, "");
    if (!context_.QuietMode) {
      view.ShowMessage("Scanning Completed.", kAppTitle, MessageIcon::kInformation);
    }
    completed = true;
  });
  // After a failure of its own steps the run still returns the window to idle, so that it can
  // be used and closed again.
  context_.RunActive = false;
  form_.EnterIdleState();
  view.SetBusyPointer(false);
  return completed;
}

void Application::cmdStop_Click() {
  context_.StopRequested = 1;
  form_.SetEnabled(Control::cmdStop, false);
}

bool Application::Form_QueryUnload() {
  bool allowed = false;
  TrapAndLog(context_, "Form_QueryUnload", "frmMain", [&] {
    allowed = !context_.RunActive;
    form_.view().ProcessPendingEvents();
  });
  return allowed;
}

bool Application::Form_Unload() {
  bool allowed = false;
  TrapAndLog(context_, "Form_Unload", "frmMain",
             [&] { allowed = form_.State(Control::cmdCancel).enabled; });
  return allowed;
}

bool Application::RequestClose() { return Form_QueryUnload() && Form_Unload(); }

}  // namespace marlwick
