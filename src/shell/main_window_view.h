#pragma once

#include <string>

#include "shell/main_window_layout.h"

namespace marlwick {

enum class MessageIcon { kNone, kInformation };

// What the main window model needs of a face (terminal, Win32, or none at all). A face only
// draws the model and turns keys and clicks into its events.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  // Lets the face handle its pending input and redraw, once.
  virtual void ProcessPendingEvents() = 0;
  // A modal message box with an OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) = 0;
  virtual void SetBusyPointer(bool busy) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetFocus(Control control) = 0;
  virtual void ShowAbout() = 0;
  // An item's caption, value, enabled or visible state changed.
  virtual void ControlChanged(Control control) = 0;
};

}  // namespace marlwick
