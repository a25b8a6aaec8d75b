/*
 * Gives tests a MainWindowView that does nothing. Every call returns at once. CanShow reports true
 * and ProcessPendingEvents reports false, so code that drives the main window runs with no screen
 * and no input.
 */
#pragma once

#include <string>

#include "shell/main_window_view.h"

namespace marlwick {

// A face for tests: nothing is drawn, nothing is read.
class HeadlessView : public MainWindowView {
 public:
  void Attach(const frmMain&, MainWindowEvents&) override {}
  bool CanShow() const override { return true; }
  bool ProcessPendingEvents() override { return false; }
  void WaitForEvents() override {}
  void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
  void SetBusyPointer(bool) override {}
  void Show() override {}
  void Activate() override {}
  void SetFocus(Control) override {}
  void ShowAbout(const std::string&) override {}
  void ControlChanged(Control) override {}
  void NoteChanged() override {}
};

}  // namespace marlwick
