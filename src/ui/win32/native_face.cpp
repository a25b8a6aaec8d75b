/*
 * Shows frmMain as a native window built from the system's controls and keeps it in step with the
 * model. Create registers the window classes, makes the fonts at the screen's resolution, the
 * hidden application window, the menus and one child window per layout item, each with the id 100
 * plus its position in MainWindowLayout. ControlChanged only flags a control; Apply later copies
 * each flagged control's state into its window, paced by the RepaintPacer unless forced. Pump
 * drains the queue, and MainProc hands the main window's messages to Handle, which turns commands
 * into Click events. Attach must come before Show, since Create applies state through form_
 * unchecked.
 */
#include "ui/win32/native_face.h"

#include <commctrl.h>

#include "platform/win32/application_window.h"
#include "shell/main_window_layout.h"
#include "ui/face.h"
#include "ui/win32/about_dialog.h"

namespace marlwick {

// The view factory for this platform; no window exists until Show calls Create.
std::unique_ptr<MainWindowView> MakeFace() { return std::make_unique<win32ui::NativeFace>(); }

// A Windows program stays silent where it runs from the board's scheduled events.
std::unique_ptr<RunWatcher> MakeRunWatcher() { return nullptr; }

namespace win32ui {
namespace {

constexpr char kMainClass[] = "MarlwickMain";
// Not WS_CLIPCHILDREN: a group box paints only its frame, and the window must paint the rest.
constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Control ids: the items' positions in MainWindowLayout, after the dialog's own IDOK, IDCANCEL.
constexpr WORD kFirstControlId = 100;
// WaitForEvents sleeps at most this long for input, so the caller regains control at least every
// 100 ms even when nothing happens.
constexpr DWORD kIdleWaitMs = 100;

// The control's enum value doubles as its index into controls_, changed_ and MainWindowLayout, so
// the enum and the layout must list the controls in the same order.
size_t Index(Control control) { return static_cast<size_t>(control); }

// The item at position 5 gets id 105; Command subtracts kFirstControlId to find the control again.
WORD IdOf(Control control) { return static_cast<WORD>(kFirstControlId + Index(control)); }

// The hidden application window needs nothing but its class and caption.
void RegisterApplicationClass(HINSTANCE instance) {
  WNDCLASSEXA application{};
  application.cbSize = sizeof application;
  // The window handles no messages of its own: it exists only to be found by its class and
  // caption.
  application.lpfnWndProc = DefWindowProcA;
  application.hInstance = instance;
  application.lpszClassName = win32::kApplicationWindowClass;
  RegisterClassExA(&application);
}

}  // namespace

NativeFace::NativeFace() = default;

// The main window goes before the hidden one, and the fonts only after the windows that were given
// them.
NativeFace::~NativeFace() {
  if (main_ != nullptr) DestroyWindow(main_);
  if (application_ != nullptr) DestroyWindow(application_);
  if (font_ != nullptr) DeleteObject(font_);
  if (bold_font_ != nullptr) DeleteObject(bold_font_);
}

void NativeFace::Attach(const frmMain& form, MainWindowEvents& events) {
  // Neither pointer is owned; both must outlive the face, as every event and every apply goes
  // through them.
  form_ = &form;
  events_ = &events;
}

void NativeFace::Create() {
  // Needed before the tool tip window and the common control classes can be created.
  INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX),
                              ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&common);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterApplicationClass(instance);
  WNDCLASSEXA main{};
  main.cbSize = sizeof main;
  main.lpfnWndProc = MainProc;
  main.hInstance = instance;
  main.hCursor = LoadCursor(nullptr, IDC_ARROW);
  main.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  // The system colour index plus one is the form a class background brush takes.
  main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  main.lpszClassName = kMainClass;
  RegisterClassExA(&main);

  // Read once; every position, size and font below scales by these values.
  twips_ = Twips::OfScreen();
  font_ = MakeTahoma(twips_, false);
  bold_font_ = MakeTahoma(twips_, true);
  // A zero-sized popup with WS_EX_TOOLWINDOW stays off the taskbar and out of sight.
  application_ = CreateWindowExA(WS_EX_TOOLWINDOW, win32::kApplicationWindowClass, kAppTitle,
                                 WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  // Must precede the main window, which takes menu_ when it is created.
  CreateMenus();
  // The designed size is the client area: every right and bottom margin is 120 twips, which
  // the title bar and menu would cut off were it the outer size.
  RECT frame = CentredFrame(twips_.X(kWindowWidthTwips), twips_.Y(kWindowHeightTwips), kMainStyle,
                            WS_EX_APPWINDOW, true, nullptr);
  // Passing this as the creation parameter lets MainProc bind the window to the face on
  // WM_NCCREATE; WS_EX_CONTROLPARENT lets dialog keys reach into the children.
  main_ = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kMainClass, kAppTitle, kMainStyle,
                          frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, menu_, instance, this);
  // The controls need main_ as their parent and for measuring text.
  CreateControls();
  win32::MarkApplicationWindow(application_, main_, kHomeDirectory);
  // Flagging every control makes the first Apply copy the whole model into the new windows.
  for (size_t i = 0; i < kControlCount; ++i) changed_[i] = true;
  any_changed_ = true;
  Apply(true);
}

void NativeFace::CreateMenus() {
  menu_ = CreateMenu();
  file_menu_ = CreatePopupMenu();
  help_menu_ = CreatePopupMenu();
  const auto& layout = MainWindowLayout();
  AppendMenuA(file_menu_, MF_STRING, IdOf(Control::mnuFileExit),
              layout[Index(Control::mnuFileExit)].caption);
  AppendMenuA(help_menu_, MF_STRING, IdOf(Control::mnuHelpAbout),
              layout[Index(Control::mnuHelpAbout)].caption);
  // File goes first and Help second: ApplyOne enables these two by positions 0 and 1.
  AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file_menu_),
              layout[Index(Control::mnuFile)].caption);
  AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help_menu_),
              layout[Index(Control::mnuHelp)].caption);
}

void NativeFace::CreateControls() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  tool_tips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, main_,
                               nullptr, instance, nullptr);
  // Tips wrap at 4000 twips, about 266 pixels at 96 dpi.
  SendMessageA(tool_tips_, TTM_SETMAXTIPWIDTH, 0, twips_.X(4000));
  const auto& layout = MainWindowLayout();
  for (const ControlLayout& item : layout) {
    // Menus live in the menu bar; file lists get no window here, so their controls_ entry stays
    // null.
    if (item.kind == ControlKind::kMenu || item.kind == ControlKind::kFileList) continue;
    // Items of a frame are placed from the frame's corner; the frame is their container in
    // the design, their parent here is the window itself.
    int left = item.left;
    int top = item.top;
    // An item whose container is itself sits directly on the window; otherwise an item at 120,240
    // in a frame at 240,600 lands at 360,840 twips.
    if (item.container != item.id) {
      left += layout[Index(item.container)].left;
      top += layout[Index(item.container)].top;
    }
    const char* window_class = "BUTTON";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    HFONT font = font_;
    switch (item.kind) {
      case ControlKind::kFrame:
        style |= BS_GROUPBOX;
        font = bold_font_;
        break;
      case ControlKind::kCheckBox:
        // Not an automatic check box: a click doesn't toggle it, and the check follows the model's
        // value in ApplyOne.
        style |= BS_CHECKBOX | WS_TABSTOP;
        break;
      case ControlKind::kButton:
        // cmdUpdate is the default button, which matches Command sending IDOK, the Enter key, to
        // it.
        style |= WS_TABSTOP | (item.id == Control::cmdUpdate ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
      default:
        window_class = "STATIC";
        // File and directory names may hold "&"; no label has an access key.
        style |= SS_NOPREFIX | (item.alignment == Alignment::kRight ? SS_RIGHT : SS_LEFT);
        break;
    }
    int width = twips_.X(item.width);
    int height = twips_.Y(item.height);
    // Such a label is as wide as its caption in its font and 195 twips high, 13 pixels at 96 dpi.
    if (item.width == 0) {  // sized to its text
      width = TextWidth(main_, font, item.caption);
      height = twips_.Y(195);
    }
    HWND control = CreateWindowExA(
        0, window_class, item.caption, style, twips_.X(left), twips_.Y(top), width, height, main_,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IdOf(item.id))), instance, nullptr);
    // No WS_VISIBLE is set, so nothing is redrawn here; ApplyOne shows each control once its state
    // says visible.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    controls_[Index(item.id)] = control;
    if (*item.tool_tip != '\0') AddToolTip(control, item.tool_tip);
  }
  // The first child made lies on top; the frames go under the items they hold.
  for (const ControlLayout& item : layout) {
    if (item.kind != ControlKind::kFrame) continue;
    // HWND_BOTTOM puts each frame behind its siblings, so WS_CLIPSIBLINGS clips the frame and not
    // the items inside it.
    SetWindowPos(controls_[Index(item.id)], HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void NativeFace::AddToolTip(HWND control, const char* text) {
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the control's handle; TTF_SUBCLASS lets the tip window watch the
  // control's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = main_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(text);
  SendMessageA(tool_tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void NativeFace::ControlChanged(Control control) {
  // Only flags; this works before the windows exist, and Create flags everything anyway.
  changed_[Index(control)] = true;
  any_changed_ = true;
}

void NativeFace::Apply(bool now) {
  // Without a window the flags simply wait; nothing is lost before Create.
  if (main_ == nullptr || !any_changed_) return;
  if (now) {
    // A forced apply is reported to the pacer; an unforced one returns with every flag still set
    // until the pacer says one is due.
    pacer_.Made();
  } else if (!pacer_.Due()) {
    return;
  }
  any_changed_ = false;
  for (size_t i = 0; i < kControlCount; ++i) {
    if (!changed_[i]) continue;
    changed_[i] = false;
    ApplyOne(static_cast<Control>(i));
  }
}

void NativeFace::ApplyOne(Control control) {
  const ControlState& state = form_->State(control);
  const ControlLayout& item = MainWindowLayout()[Index(control)];
  // Menu items have no window of their own: only their enabled state is carried over.
  if (item.kind == ControlKind::kMenu) {
    if (control == Control::mnuFile || control == Control::mnuHelp) {
      UINT position = control == Control::mnuFile ? 0 : 1;
      EnableMenuItem(menu_, position, MF_BYPOSITION | (state.enabled ? MF_ENABLED : MF_GRAYED));
      // The bar is redrawn here so the changed state of a top-level entry shows.
      DrawMenuBar(main_);
    } else {
      HMENU menu = control == Control::mnuFileExit ? file_menu_ : help_menu_;
      // Submenu entries are found by their command id, the top-level ones above by position.
      EnableMenuItem(menu, IdOf(control), MF_BYCOMMAND | (state.enabled ? MF_ENABLED : MF_GRAYED));
    }
    return;
  }
  HWND window = controls_[Index(control)];
  // Null for items given no window, such as the file lists.
  if (window == nullptr) return;
  char current[512];
  // Only a changed caption is set, sparing a repaint; a caption of 512 characters or more never
  // matches the truncated buffer and is set each time.
  GetWindowTextA(window, current, sizeof current);
  if (state.caption != current) SetWindowTextA(window, state.caption.c_str());
  if (item.kind == ControlKind::kCheckBox) {
    // Only a value of 1 checks the box; 0 and every other value clear it.
    SendMessageA(window, BM_SETCHECK, state.value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  EnableWindow(window, state.enabled);
  // SW_SHOWNA shows the control without activating anything.
  ShowWindow(window, state.visible ? SW_SHOWNA : SW_HIDE);
}

void NativeFace::Command(WORD id) {
  // Enter presses the default button, Escape the cancel button.
  if (id == IDOK) {
    events_->Click(Control::cmdUpdate);
    return;
  }
  if (id == IDCANCEL) {
    events_->Click(Control::cmdCancel);
    return;
  }
  // Ids outside the controls' range are ignored; id 105 becomes the control at position 5.
  if (id < kFirstControlId || id >= kFirstControlId + kControlCount) return;
  events_->Click(static_cast<Control>(id - kFirstControlId));
}

LRESULT CALLBACK NativeFace::MainProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // WM_NCCREATE is the first message carrying the creation parameter, so the face pointer is
  // stored here before the rest of creation.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(l);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* face = reinterpret_cast<NativeFace*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // main_ is still null while CreateWindowExA runs, so messages sent during creation get default
  // handling.
  if (face == nullptr || face->main_ != window) return DefWindowProcA(window, message, w, l);
  return face->Handle(message, w, l);
}

LRESULT NativeFace::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(w));
      // Forced, so whatever the click handler changed shows at once.
      Apply(true);
      return 0;
    case WM_CLOSE:
      // The program decides; the window goes with the face. A refusal is heard.
      if (!events_->CloseRequested()) MessageBeep(MB_OK);
      return 0;
    case WM_SETCURSOR:
      if (busy_) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        // TRUE tells the system the cursor is set and stops further handling.
        return TRUE;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(main_, message, w, l);
}

void NativeFace::Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT doesn't end the loop here; it becomes a close request for the program to decide,
    // like the close box.
    if (message.message == WM_QUIT) {
      events_->CloseRequested();
      continue;
    }
    // Tab, Enter and Escape as in a dialog.
    if (main_ != nullptr && IsDialogMessageA(main_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool NativeFace::ProcessPendingEvents() {
  // False tells the caller there is no window to serve.
  if (main_ == nullptr) return false;
  Pump();
  Apply(false);
  return true;
}

void NativeFace::WaitForEvents() {
  if (main_ == nullptr) return;
  // The screen is brought up to date before sleeping, and again after the queued messages are
  // handled.
  Apply(true);
  MsgWaitForMultipleObjects(0, nullptr, FALSE, kIdleWaitMs, QS_ALLINPUT);
  Pump();
  Apply(true);
}

void NativeFace::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  Apply(true);
  // Any other icon value gives a box with no icon.
  UINT type = MB_OK | (icon == MessageIcon::kInformation ? MB_ICONINFORMATION
                       : icon == MessageIcon::kWarning   ? MB_ICONWARNING
                                                         : 0);
  MessageBoxA(main_, text.c_str(), title.c_str(), type);
}

void NativeFace::SetBusyPointer(bool busy) {
  // Stored even without a window, for later WM_SETCURSOR messages.
  busy_ = busy;
  if (main_ == nullptr) return;
  POINT at;
  GetCursorPos(&at);
  // Changed at once only while the pointer is over the main window or one of its children.
  if (WindowFromPoint(at) == main_ || IsChild(main_, WindowFromPoint(at))) {
    SetCursor(LoadCursor(nullptr, busy ? IDC_WAIT : IDC_ARROW));
  }
}

void NativeFace::Show() {
  if (main_ == nullptr) Create();
  Apply(true);
  ShowWindow(main_, SW_SHOW);
  SetForegroundWindow(main_);
  UpdateWindow(main_);
}

void NativeFace::Activate() {
  if (main_ == nullptr) return;
  // A minimised window is restored rather than just shown.
  ShowWindow(main_, IsIconic(main_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(main_);
}

void NativeFace::SetFocus(Control control) {
  Apply(true);
  // Menus and file lists have no window and take no focus.
  if (HWND window = controls_[Index(control)]) ::SetFocus(window);
}

void NativeFace::ShowAbout(const std::string& app_version) {
  Apply(true);
  // Modal over the main window, with the model's state applied first.
  RunAboutDialog(main_, twips_, *events_, app_version);
}

}  // namespace win32ui
}  // namespace marlwick
