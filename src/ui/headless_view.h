#pragma once

#include <string>

#include "shell/main_window_view.h"

namespace marlwick {

// The face of quiet runs and tests: nothing is drawn.
class HeadlessView : public MainWindowView {
 public:
  void ProcessPendingEvents() override {}
  void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
  void SetBusyPointer(bool) override {}
  void Show() override {}
  void Hide() override {}
  void SetFocus(Control) override {}
  void ShowAbout() override {}
  void ControlChanged(Control) override {}
};

}  // namespace marlwick
