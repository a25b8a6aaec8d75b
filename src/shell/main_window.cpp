/*
 * Models the main window without drawing it: frmMain keeps one ControlState per Control in an
 * array indexed by the enum's value. Each setter calls the view's ControlChanged only when the
 * value really differs, so a face redraws just what moved. The constructor seeds captions from the
 * layout and check boxes from the session's options, pulls the current progress figures, and only
 * then registers as the progress observer; the destructor unregisters it. Progress notices become
 * captions and the note, and EnterState's flags switch the window between start-up, run and idle.
 */
#include "shell/main_window.h"

#include <algorithm>
#include <iterator>

#include "common/text.h"
#include "platform/ascii_case.h"
#include "shell/option_switches.h"

namespace marlwick {
namespace {

// The figures refreshed at construction; database position and skipped count are left out because
// neither sets a caption.
constexpr ProgressItem kProgressItems[] = {
    ProgressItem::kFilesAdded,  ProgressItem::kFilesRemoved,    ProgressItem::kScanPhase,
    ProgressItem::kPercentDone, ProgressItem::kCurrentDatabase, ProgressItem::kCurrentDirectory};

}  // namespace

frmMain::frmMain(MainWindowView& view, RunSession& session) : view_(view), session_(session) {
  for (const ControlLayout& item : MainWindowLayout()) Mutable(item.id).caption = item.caption;
  for (const OptionSwitch& s : kOptionSwitches) {
    // Each box shows its option through the member pointer: 1 when set, 0 when not.
    Mutable(s.box).value = session_.context.options.*s.option ? 1 : 0;
  }
  // The file list only serves the scans; it is never shown.
  Mutable(Control::flbFiles).visible = false;
  Mutable(Control::cmdStop).visible = false;
  // Filling the figures before SetObserver shows the current values without waiting for a change
  // notice.
  for (ProgressItem item : kProgressItems) ProgressChanged(item);
  session_.progress.SetObserver(this);
}

// Unregistering keeps the progress from calling a window that no longer exists.
frmMain::~frmMain() { session_.progress.SetObserver(nullptr); }

void frmMain::SetCaption(Control control, const std::string& caption) {
  if (State(control).caption == caption) return;
  Mutable(control).caption = caption;
  view_.ControlChanged(control);
}

void frmMain::SetValue(Control control, int value) {
  if (State(control).value == value) return;
  Mutable(control).value = value;
  view_.ControlChanged(control);
}

void frmMain::SetEnabled(Control control, bool enabled) {
  if (State(control).enabled == enabled) return;
  Mutable(control).enabled = enabled;
  view_.ControlChanged(control);
}

void frmMain::SetVisible(Control control, bool visible) {
  if (State(control).visible == visible) return;
  Mutable(control).visible = visible;
  view_.ControlChanged(control);
}

bool frmMain::IsOptionBox(Control control) {
  return std::any_of(std::begin(kOptionSwitches), std::end(kOptionSwitches),
                     [control](const OptionSwitch& s) { return s.box == control; });
}

// A control that is no option's box leaves both the options and the window unchanged.
void frmMain::SetOption(Control box, bool checked) {
  bool* option = OptionOf(session_.context.options, box);
  if (option == nullptr) return;
  *option = checked;
  SetValue(box, checked ? 1 : 0);
}

void frmMain::SetOptionsEnabled(bool enabled) {
  for (const OptionSwitch& s : kOptionSwitches) SetEnabled(s.box, enabled);
}

void frmMain::EnterState(const WindowState& state) {
  SetEnabled(Control::mnuFile, state.menus);
  SetEnabled(Control::mnuHelp, state.menus);
  SetEnabled(Control::cmdCancel, state.cancel);
  // Update and Stop share their place: one shows at a time.
  SetVisible(Control::cmdUpdate, !state.stop);
  SetEnabled(Control::cmdUpdate, state.update);
  SetVisible(Control::cmdStop, state.stop);
  SetEnabled(Control::cmdStop, state.stop);
  SetOptionsEnabled(state.options);
  SetEnabled(Control::flbFiles, state.file_list);
}

// Everything disabled; Update keeps its place but cannot be pressed, and Stop is hidden.
void frmMain::EnterStartupState() { EnterState({false, false, false, false, false, false}); }

void frmMain::EnterRunState() {
  // Clearing the note drops start-up's warnings once a run begins.
  SetNote("");
  // Only Stop, in Update's place, and the file list stay usable; Close is disabled.
  EnterState({false, false, false, true, false, true});
}

void frmMain::EnterIdleState() { EnterState({true, true, true, false, true, false}); }

void frmMain::SetNote(const std::string& note) {
  if (note_ == note) return;
  note_ = note;
  view_.NoteChanged();
}

std::string frmMain::DatabasePlace() const {
  const RunProgress& progress = session_.progress;
  return std::to_string(progress.DatabaseNumber()) + " of " +
         std::to_string(progress.DatabaseCount());
}

// Stop stays visible but can no longer be pressed until the window leaves the run state.
void frmMain::AcknowledgeStop() {
  SetEnabled(Control::cmdStop, false);
  SayWhereTheRunStands();
}

void frmMain::SayWhereTheRunStands() {
  // The Part's percentage moves by group; the note counts databases, as a quiet run's progress
  // line does.
  const RunProgress& progress = session_.progress;
  bool at_a_database = progress.DatabaseNumber() > 0;
  // Outside a run the note is left as it is.
  if (!session_.context.RunActive) return;
  // At database 3 of 10 after a cancel: "Cancel: the run stops after the current database (3 of
  // 10)"; before the first database the bracket is left off.
  if (session_.context.StopRequested != 0) {
    SetNote(std::string("Cancel: the run stops after the current database") +
            (at_a_database ? " (" + DatabasePlace() + ")" : ""));
  } else if (at_a_database) {
    // Without a cancel: "Database 3 of 10: " and the current database's name; before the first
    // database the note is unchanged.
    SetNote("Database " + DatabasePlace() + ": " + progress.CurrentDatabase());
  }
}

void frmMain::CloseRefused() { SetNote("A run is on: Close waits until it ends"); }

void frmMain::ReportRunEnd(const RunSummary& summary, bool completed,
                           const std::string& error_log) {
  // A program told to end shows nothing more.
  if (summary.stop_signal != 0) return;
  // A run that neither failed nor lost a database ends without a message.
  bool failed = RunFailed(summary, completed);
  if (!failed && summary.lost_databases.empty()) return;
  std::string text;
  if (failed) {
    text = FailureText(summary, completed, error_log) + ".";
    // The first letter of FailureText's result is raised to a capital, since it opens the message
    // here.
    text[0] = static_cast<char>(AsciiUpper(static_cast<unsigned char>(text[0])));
    if (!summary.first_failure.empty()) {
      // The first failure follows after a blank line (two CRLFs).
      text += std::string(kCrLf) + kCrLf + "The first:" + kCrLf + summary.first_failure;
    }
  }
  // Each lost database is its own paragraph, capitalised and ended with a period, a blank line
  // after what precedes it.
  for (const std::string& lost : summary.lost_databases) {
    if (!text.empty()) text += std::string(kCrLf) + kCrLf;
    std::string line = lost + ".";
    line[0] = static_cast<char>(AsciiUpper(static_cast<unsigned char>(line[0])));
    text += line;
  }
  view_.ShowMessage(text, kAppTitle, MessageIcon::kWarning);
}

std::string frmMain::ScanStatusText(ScanPhase phase) {
  switch (phase) {
    case ScanPhase::kNone:
      return "";
    case ScanPhase::kStarting:
      return "Starting";
    case ScanPhase::kScanningDatabases:
      return "Scanning Databases";
    case ScanPhase::kScanningDirectories:
      return "Scanning Directories";
    case ScanPhase::kFinished:
      return "Finished";
    case ScanPhase::kStopped:
      return "Stopped";
  }
  // Reached only for a value outside the enum.
  return "";
}

void frmMain::ProgressChanged(ProgressItem item) {
  const RunProgress& progress = session_.progress;
  switch (item) {
    case ProgressItem::kFilesAdded:
      SetCaption(Control::FilesAdded, std::to_string(progress.FilesAdded()));
      break;
    case ProgressItem::kFilesRemoved:
      SetCaption(Control::FilesRemoved, std::to_string(progress.FilesRemoved()));
      break;
    case ProgressItem::kScanPhase:
      SetCaption(Control::ScanStatus, ScanStatusText(progress.Phase()));
      // Stopped at database MAIN, third of ten: "Stopped after database MAIN (3 of 10)".
      if (progress.Phase() == ScanPhase::kStopped) {
        SetNote("Stopped after database " + progress.CurrentDatabase() + " (" + DatabasePlace() +
                ")");
      } else if (progress.Phase() == ScanPhase::kFinished) {
        SetNote("");
      }
      break;
    case ProgressItem::kPercentDone: {
      std::optional<int64_t> percent = progress.PercentDone();
      // No percentage gives an empty caption; 42 gives "(42%)".
      SetCaption(Control::PctDone, percent ? "(" + std::to_string(*percent) + "%)" : "");
      break;
    }
    case ProgressItem::kCurrentDatabase:
      SetCaption(Control::CurrentDB, progress.CurrentDatabase());
      SayWhereTheRunStands();
      break;
    case ProgressItem::kCurrentDirectory:
      SetCaption(Control::CurrentDirectory, progress.CurrentDirectory());
      break;
    case ProgressItem::kDatabasePosition:
      SayWhereTheRunStands();
      break;
    case ProgressItem::kDatabasesSkipped:
      break;  // the window has no place for it; a quiet run's summary says it
  }
}

}  // namespace marlwick
