#pragma once

#include <array>
#include <string>

#include "common/window_port.h"
#include "shell/main_window_layout.h"
#include "shell/main_window_view.h"

namespace marlwick {

// The state of one item: caption or text, value (check boxes: 1 checked), enabled, visible.
struct ControlState {
  std::string caption;
  int value = 0;
  bool enabled = true;
  bool visible = true;
};

// The main window as a model: the state of every item, the three states the window goes
// through (start-up, idle, run), and the window as the scans see it. It tells its view what
// changed; it never draws.
class frmMain : public WindowPort {
 public:
  frmMain(MainWindowView& view, FileListPort& files);

  const ControlState& State(Control control) const { return states_[static_cast<size_t>(control)]; }
  void SetCaption(Control control, const std::string& caption);
  void SetValue(Control control, int value);
  void SetEnabled(Control control, bool enabled);
  void SetVisible(Control control, bool visible);

  // Every item disabled, counters "0", status lines empty, Cancel hidden.
  void EnterStartupState();
  // Menus, Close, Update and the options disabled; Cancel shown and enabled; list enabled.
  void EnterRunState();
  // Menus, Close, Update and the options enabled; Cancel hidden and disabled; list disabled.
  void EnterIdleState();

  MainWindowView& view() { return view_; }

  // WindowPort
  bool OptionChecked(OptionBox box) const override;
  std::string LabelText(Label label) const override;
  void SetLabelText(Label label, const std::string& text) override;
  FileListPort& Files() override { return files_; }
  void DoEvents() override { view_.ProcessPendingEvents(); }

  static Control ControlOf(OptionBox box);
  static Control ControlOf(Label label);

 private:
  ControlState& Mutable(Control control) { return states_[static_cast<size_t>(control)]; }
  void SetOptionsEnabled(bool enabled);

  MainWindowView& view_;
  FileListPort& files_;
  std::array<ControlState, kControlCount> states_;
};

}  // namespace marlwick
