/*
 * Shows the About box as a modal Win32 window with its own message loop. RunAboutDialog registers
 * a window class, creates the box and adds one child control per AboutLayout item, placed by
 * converting twips to pixels. An AboutState on its stack travels through the creation parameter
 * into GWLP_USERDATA, where AboutProc finds it; OK, Cancel or the close box set its done flag,
 * which ends the loop. The loop also ends when the events ask to abandon dialogs, and the box's
 * fonts are deleted only after the window is gone.
 */
#include "ui/win32/about_dialog.h"

#include "shell/about_box.h"

namespace marlwick::win32ui {
namespace {

constexpr char kAboutClass[] = "MarlwickAbout";
constexpr DWORD kAboutStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Used both as the link's control ID and to pick its colour in AboutProc.
constexpr WORD kLinkId = 200;

// Lives on RunAboutDialog's stack, so the window's pointer to it is only valid while the box
// exists; the three fonts are owned and deleted at the end.
struct AboutState {
  MainWindowEvents* events;
  HFONT font;
  HFONT bold;
  HFONT link;
  bool done = false;
};

LRESULT CALLBACK AboutProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // Messages that arrive before WM_NCCREATE find no state and go to the default procedure.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(l);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<AboutState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (state == nullptr) return DefWindowProcA(window, message, w, l);
  switch (message) {
    case WM_COMMAND:
      // IDCANCEL arrives from Escape through IsDialogMessageA; IDOK from the OK button or Enter.
      if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) state->done = true;
      // Only a double click on the link opens it; the link control has SS_NOTIFY so that it sends
      // this notification.
      if (LOWORD(w) == kLinkId && HIWORD(w) == STN_DBLCLK) state->events->OpenWebLink();
      return 0;
    case WM_CLOSE:
      state->done = true;
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(w);
      bool link = GetDlgCtrlID(reinterpret_cast<HWND>(l)) == kLinkId;
      SetTextColor(dc, link ? RGB(0, 0, 255) : RGB(0, 0, 0));
      SetBkMode(dc, TRANSPARENT);
      // The button-face brush matches the class background, so the transparent static text blends
      // with the box.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      return DefWindowProcA(window, message, w, l);
  }
}

HWND Add(HWND dialog, const Twips& twips, const char* window_class, const std::string& text,
         DWORD style, const AboutItemLayout& place, HFONT font, WORD id = 0) {
  RECT r = twips.Rect(place.left, place.top, place.width, place.height);
  // For a child window the HMENU argument carries the control ID.
  HWND control = CreateWindowExA(0, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                                 r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (font != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

}  // namespace

void RunAboutDialog(HWND owner, const Twips& twips, MainWindowEvents& events,
                    const std::string& app_version) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA about{};
  about.cbSize = sizeof about;
  about.lpfnWndProc = AboutProc;
  about.hInstance = instance;
  about.hCursor = LoadCursor(nullptr, IDC_ARROW);
  about.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  about.lpszClassName = kAboutClass;
  // A second opening finds the class already registered; the failed call's result is ignored and
  // the existing class is used.
  RegisterClassExA(&about);

  AboutState state{&events, MakeTahoma(twips, false), MakeTahoma(twips, true),
                   MakeTahoma(twips, false, true)};
  // The designed size is the client area, as for the main window.
  RECT frame = CentredFrame(twips.X(kAboutWidthTwips), twips.Y(kAboutHeightTwips), kAboutStyle,
                            WS_EX_DLGMODALFRAME, false, owner);
  HWND dialog =
      CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kAboutClass, kAboutCaption,
                      kAboutStyle, frame.left, frame.top, frame.right - frame.left,
                      frame.bottom - frame.top, owner, nullptr, instance, &state);
  for (const AboutItemLayout& place : AboutLayout()) {
    std::string text = AboutText(place.id, app_version);
    switch (place.id) {
      case AboutItem::lblProduct:
        Add(dialog, twips, "STATIC", text, SS_NOPREFIX, place, state.bold);
        break;
      case AboutItem::lblTitle:
      case AboutItem::lblDisclaimer:
        Add(dialog, twips, "STATIC", text, SS_NOPREFIX, place, state.font);  // wraps
        break;
      case AboutItem::Line1: {
        // The etched separator: a shadow line with a white line under it.
        AboutItemLayout line = place;
        // A twip is 1/1440 inch, so at 96 dots per inch 30 twips are two pixels: room for the
        // shadow line and the white line.
        line.height = 30;
        Add(dialog, twips, "STATIC", "", SS_ETCHEDHORZ, line, nullptr);
        break;
      }
      case AboutItem::lblWebLink:
        Add(dialog, twips, "STATIC", text, SS_NOPREFIX | SS_CENTER | SS_NOTIFY, place, state.link,
            kLinkId);
        break;
      case AboutItem::cmdOK:
        // The focused default button takes Enter.
        SetFocus(Add(dialog, twips, "BUTTON", text, BS_DEFPUSHBUTTON | WS_TABSTOP, place,
                     state.font, IDOK));
        break;
      default:
        Add(dialog, twips, "STATIC", text, SS_NOPREFIX | SS_LEFTNOWORDWRAP, place, state.font);
        break;
    }
  }
  // Modal: the main window takes no input while the box is open.
  if (owner != nullptr) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  MSG message;
  // Waits at most 100 ms for input, then checks again whether the events ask to abandon the box.
  while (!state.done && !events.AbandonDialogs()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    while (!state.done && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Handles Tab, Enter and Escape for the box, turning Enter and Escape into WM_COMMAND.
      if (IsDialogMessageA(dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // The owner is re-enabled before the box is destroyed, so that Windows hands activation back to
  // it rather than to another application.
  if (owner != nullptr) EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  if (owner != nullptr) SetForegroundWindow(owner);
  // Deleted only after DestroyWindow, since the controls use these fonts until then.
  for (HFONT font : {state.font, state.bold, state.link}) DeleteObject(font);
}

}  // namespace marlwick::win32ui
