#pragma once

#include <array>
#include <chrono>
#include <string>

#include "shell/main_window.h"
#include "shell/main_window_events.h"
#include "shell/main_window_view.h"
#include "ui/repaint_pacer.h"
#include "ui/win32/twips.h"

namespace marlwick::win32ui {

// The main window as a native Windows window: draws frmMain with the system's controls at the
// designed twips geometry and turns clicks, keys and menu commands into the window's events.
// The windows are made when the window is first shown, so a quiet run makes none. Beside the
// main window lives the hidden application window captioned with the application title, by
// which a later start finds this copy.
class NativeFace : public MainWindowView {
 public:
  NativeFace();
  ~NativeFace() override;
  NativeFace(const NativeFace&) = delete;
  NativeFace& operator=(const NativeFace&) = delete;

  void Attach(const frmMain& form, MainWindowEvents& events) override;
  bool CanShow() const override { return true; }
  bool ProcessPendingEvents() override;
  void WaitForEvents() override;
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;
  void SetBusyPointer(bool busy) override;
  void Show() override;
  void Activate() override;
  void SetFocus(Control control) override;
  void ShowAbout(const std::string& app_version) override;
  void ControlChanged(Control control) override;
  // The native window has no hint line for the model's note. A failed run's box is shown all
  // the same; the start's warnings go to standard error only.
  void NoteChanged() override {}

 private:
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void Create();
  void CreateControls();
  void CreateMenus();
  void AddToolTip(HWND control, const char* text);
  // Sends the model's changes to the controls, at most every repaint interval unless `now`.
  void Apply(bool now);
  void ApplyOne(Control control);
  // Handles the queued messages.
  void Pump();
  void Command(WORD id);

  const frmMain* form_ = nullptr;
  MainWindowEvents* events_ = nullptr;
  Twips twips_;
  HWND application_ = nullptr;
  HWND main_ = nullptr;
  HWND tool_tips_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU file_menu_ = nullptr;
  HMENU help_menu_ = nullptr;
  HFONT font_ = nullptr;
  HFONT bold_font_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  std::array<bool, kControlCount> changed_{};
  bool any_changed_ = false;
  bool busy_ = false;
  RepaintPacer pacer_;
};

}  // namespace marlwick::win32ui
