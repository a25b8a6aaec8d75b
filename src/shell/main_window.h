#pragma once

#include <array>
#include <string>

#include "shell/main_window_layout.h"
#include "shell/main_window_view.h"
#include "shell/run_watcher.h"
#include "sync/run_session.h"

namespace marlwick {

// The state of one item: caption or text, value (check boxes: 1 checked), enabled, visible.
struct ControlState {
  std::string caption;
  int value = 0;
  bool enabled = true;
  bool visible = true;
};

// The main window as a model: the state of every item and the three states the window goes
// through (start-up, idle, run). It observes the run's figures and options and turns them
// into the items' exact texts and values, and tells its view what changed; it never draws.
class frmMain : public ProgressObserver {
 public:
  frmMain(MainWindowView& view, RunSession& session);
  ~frmMain() override;
  frmMain(const frmMain&) = delete;
  frmMain& operator=(const frmMain&) = delete;

  const ControlState& State(Control control) const { return states_[static_cast<size_t>(control)]; }
  // Enabled and visible: an item the user can press.
  bool Usable(Control control) const { return State(control).enabled && State(control).visible; }
  void SetEnabled(Control control, bool enabled);
  void SetVisible(Control control, bool visible);

  // Sets the run option that a check box shows, and the box with it.
  void SetOption(Control box, bool checked);
  static bool IsOptionBox(Control control);

  // Every item disabled, Cancel hidden.
  void EnterStartupState();
  // Menus, Close, Update and the options disabled; Cancel shown and enabled; list enabled.
  void EnterRunState();
  // Menus, Close, Update and the options enabled; Cancel hidden and disabled; list disabled.
  void EnterIdleState();

  MainWindowView& view() { return view_; }

  // A line about what happens that the window's items cannot say: how start-up read a switch,
  // where a run stands among its databases, that Cancel was heard, where a stopped run
  // stopped, that a close waits for a run. Empty when there is nothing to say.
  const std::string& Note() const { return note_; }
  // Start-up's warnings, said until a run begins.
  void SetNote(const std::string& note);
  // Cancel was pressed during a run: said at once, though the run stops only after the
  // current database.
  void AcknowledgeStop();
  // A close was refused because a run is on.
  void CloseRefused();
  // After a run in the window: a message box when the run wrote to the error log or could
  // not finish its own steps, naming the log (`error_log`) and the first line it wrote.
  void ReportRunEnd(const RunSummary& summary, bool completed, const std::string& error_log);

  // ProgressObserver
  void ProgressChanged(ProgressItem item) override;

  // The Scan Status text of a phase.
  static std::string ScanStatusText(ScanPhase phase);

 private:
  ControlState& Mutable(Control control) { return states_[static_cast<size_t>(control)]; }
  void SetCaption(Control control, const std::string& caption);
  void SetValue(Control control, int value);
  void SetOptionsEnabled(bool enabled);
  // What a state of the window lets the user reach.
  struct WindowState {
    bool menus;
    bool cancel;
    bool update;
    bool stop;  // Stop shows in Update's place
    bool options;
    bool file_list;
  };
  void EnterState(const WindowState& state);
  // "3 of 10", the current database's place in the walk.
  std::string DatabasePlace() const;
  // The note during a run: the database the run is at, or that it stops after it.
  void SayWhereTheRunStands();

  MainWindowView& view_;
  RunSession& session_;
  std::array<ControlState, kControlCount> states_;
  std::string note_;
};

}  // namespace marlwick
