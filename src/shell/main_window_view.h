#pragma once

#include <string>

#include "shell/main_window_layout.h"

namespace marlwick {

class frmMain;
class MainWindowEvents;

enum class MessageIcon { kNone, kInformation, kWarning };

// The board is the directory the program was started in: its lock, and the window a later
// start brings forward, are named by it.
inline constexpr char kHomeDirectory[] = ".";

// What the main window model needs of a face (terminal, Win32, or none at all). A face only
// draws the model and turns keys and clicks into its events; it stores nothing of the run.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  // Gives the face the model it draws and the handler of what the user does.
  virtual void Attach(const frmMain& form, MainWindowEvents& events) = 0;
  // False where no window can be shown (no terminal, no desktop).
  virtual bool CanShow() const = 0;
  // Lets the face handle its pending input and redraw, once, without waiting. False when it
  // let the moment pass (it looks at its input only so often), true when it looked.
  virtual bool ProcessPendingEvents() = 0;
  // The message loop's step: waits a moment for input, handles it and redraws.
  virtual void WaitForEvents() = 0;
  // A modal message box with an OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) = 0;
  virtual void SetBusyPointer(bool busy) = 0;
  virtual void Show() = 0;
  // Brings the window to the front, as a later start asks.
  virtual void Activate() = 0;
  virtual void SetFocus(Control control) = 0;
  // The About box, modal, showing `app_version`.
  virtual void ShowAbout(const std::string& app_version) = 0;
  // An item's caption, value, enabled or visible state changed.
  virtual void ControlChanged(Control control) = 0;
  // The window's note (see frmMain::Note) changed.
  virtual void NoteChanged() = 0;
};

}  // namespace marlwick
