#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "shell/main_window.h"
#include "shell/main_window_events.h"
#include "shell/main_window_view.h"
#include "ui/repaint_pacer.h"
#include "ui/tui/cell_layout.h"
#include "ui/tui/dialogs.h"
#include "ui/tui/screen.h"

namespace marlwick::tui {

// The main window in a terminal: draws frmMain with curses and turns keys and mouse clicks
// into the window's events. Curses starts when the window is first shown, so a quiet run
// never touches the terminal; the terminal is restored when the face goes.
class TerminalFace : public MainWindowView {
 public:
  TerminalFace() = default;
  ~TerminalFace() override = default;

  void Attach(const frmMain& form, MainWindowEvents& events) override;
  bool CanShow() const override;
  bool ProcessPendingEvents() override;
  void WaitForEvents() override;
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void SetBusyPointer(bool busy) override;
  void Show() override;
  void Activate() override;
  void SetFocus(Control control) override;
  void ShowAbout(const std::string& app_version) override;
  void ControlChanged(Control) override { dirty_ = true; }
  void NoteChanged() override { dirty_ = true; }

 private:
  // Handles one key (or mouse report) of the main window.
  void HandleKey(int key);
  void HandleClick(const MouseReport& mouse);
  void HandleMenuKey(int key);
  void Press(Control control);
  bool Focusable(Control control) const;
  void MoveFocus(int step);
  // Puts the focus on the default button when the focused item can no longer take it.
  void KeepFocusUsable();
  // Opens the menu bar's `menu`th menu when its title is enabled; nullopt closes the menu.
  void OpenMenu(std::optional<size_t> menu);
  // The menu that a key opens: F10 the first, Alt and a title's accelerator that title's.
  std::optional<size_t> MenuOfKey(int key) const;
  // Sends the window to the terminal when something changed.
  void Redraw();
  // Draws the window and its open menu, without sending them.
  void DrawAll();
  void DrawMain();
  void DrawMenu();
  // The keys of the window's state, for the hint area's first row.
  std::string KeysText() const;
  // The rest of the hint area: an option's tool tip, or the model's note.
  std::string HintText() const;
  // True when the terminal holds the window and its hint area.
  bool Fits() const;
  void DrawTooSmall();
  // Where message boxes and the About box stand: inside the window, clear of its Status frame.
  DialogPlace MessagePlace() const;
  // The screen cell of the window's top-left corner.
  std::pair<int, int> WindowOrigin() const;
  // Where a menu's title, its open box and the box's one entry stand on the screen: one
  // rectangle each, for drawing and for the mouse alike.
  CellRect MenuTitleCells(size_t menu) const;
  CellRect MenuBoxCells(size_t menu) const;
  CellRect MenuEntryCells(size_t menu) const;
  // The main window's item at a screen cell, if any.
  std::optional<Control> ItemAt(int row, int col) const;

  const frmMain* form_ = nullptr;
  MainWindowEvents* events_ = nullptr;
  std::optional<Screen> screen_;
  bool dirty_ = true;
  bool busy_ = false;
  bool dialog_open_ = false;  // a message box or the About box is up
  int spinner_ = 0;
  Control focus_ = Control::UseFilesBbs;
  std::optional<Control> hover_;
  std::optional<size_t> open_menu_;  // in kMenus
  RepaintPacer pacer_;
};

}  // namespace marlwick::tui
