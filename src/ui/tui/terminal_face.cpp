/*
 * Draws the main window form in a terminal through Screen and turns keys and mouse reports into
 * the form's events. Keys come in through ProcessPendingEvents (paced, while a run works) or
 * WaitForEvents (idle); HandleKey routes each one to the open menu, to focus moves, or to Press,
 * which hands a click to the events. Every change only sets dirty_, and Redraw repaints the whole
 * window when the flag is set, leaving Present to send just the differences. The Screen exists
 * only after the first Show, so until then the methods that need it do nothing. Menu hit-testing
 * and drawing share the same rectangles, all measured from WindowOrigin, so what is clicked is
 * what is drawn.
 */
#include "ui/tui/terminal_face.h"

#include <unistd.h>

#include <algorithm>

#include "common/text.h"
#include "platform/ascii_case.h"
#include "platform/text_encoding.h"
#include "ui/face.h"
#include "ui/tui/cell_layout.h"
#include "ui/tui/dialogs.h"

namespace marlwick {

// Opens no terminal; curses starts only at the face's first Show.
std::unique_ptr<MainWindowView> MakeFace() { return std::make_unique<tui::TerminalFace>(); }

namespace tui {
namespace {

// The window on the screen: a title bar, a menu bar, the client area and a bottom border,
// with the hint line under it.
constexpr int kWindowWidth = kMainClientWidth + 2;
// Two extra columns for the side borders; three extra rows for the title bar, the menu bar and the
// bottom border.
constexpr int kWindowHeight = kMainClientHeight + 3;
// The hint area: the keys of the window's state, then two rows for the model's note or an
// option's tool tip.
constexpr int kHintRows = 3;
constexpr int kHintTextRows = kHintRows - 1;

// WaitForEvents blocks no longer than this, so its caller gets control back at least this often.
constexpr int kIdleWaitMs = 100;

// The tab order.
constexpr Control kTabOrder[] = {
    Control::UseFilesBbs,  Control::ImportDiz,     Control::UseFilenameDesc,
    Control::HatchNetwork, Control::DeleteOffline, Control::ScanCDROMs,
    Control::cmdUpdate,    Control::cmdStop,       Control::cmdCancel};

constexpr char kIdleKeys[] = "Tab: next  Space: toggle  Enter: Update  Esc: Close  F10: menus";
constexpr char kRunKeys[] = "Enter: Cancel the run  (Close waits until the run ends)";
constexpr char kStoppingKeys[] = "Close waits until the run ends";
constexpr char kMenuKeys[] = "Left/Right: menus  Enter: choose  Esc: close the menu";
constexpr char kDialogKeys[] = "Enter or Esc: OK";
// Four frames, since the backslash is escaped; DrawMain picks one with spinner_ % 4.
constexpr char kSpinner[] = "|/-\\";

// Each menu has exactly one entry, so an open menu needs no selection of its own.
struct MenuBarItem {
  Control menu;
  Control entry;
  int col;  // in the menu bar, from the window's left border
};
// A title's cells are its plain caption plus a space on each side; with a four-letter title such
// as File at column 1, it covers columns 1 to 6, so Help at 7 follows it directly.
constexpr MenuBarItem kMenus[] = {{Control::mnuFile, Control::mnuFileExit, 1},
                                  {Control::mnuHelp, Control::mnuHelpAbout, 7}};
// An open menu's box, borders included: room for its one entry.
constexpr int kMenuBoxWidth = 12;

// Half-open on both axes: a rectangle at row 3 with height 1 holds row 3 only.
bool Contains(const CellRect& cells, int row, int col) {
  return row >= cells.row && row < cells.row + cells.height && col >= cells.col &&
         col < cells.col + cells.width;
}

// "&File" shown as "File" with F underlined.
void PutWithAccelerator(Screen& screen, int row, int col, const std::string& caption,
                        int attributes) {
  // One cell per byte of the caption; the '&' itself takes no cell, so "&&" shows one underlined
  // '&' and a trailing '&' is shown as it is.
  int at = col;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      screen.Put(row, at++, std::string(1, caption[++i]), attributes | kUnderline);
    } else {
      screen.Put(row, at++, std::string(1, caption[i]), attributes);
    }
  }
}

// Only the first '&' counts. The letter is lower-cased because keys arrive with letters in lower
// case: "&Help" gives 'h'.
char AcceleratorOf(const std::string& caption) {
  size_t at = caption.find('&');
  return at == std::string::npos || at + 1 >= caption.size()
             ? '\0'
             : static_cast<char>(AsciiLower(static_cast<unsigned char>(caption[at + 1])));
}

// Removes every '&', giving the caption's width on screen.
std::string Plain(const std::string& caption) { return ReplaceText(caption, "&", ""); }

}  // namespace

// Neither object is owned; both must outlive the face, and Attach must come before any call that
// reads form_.
void TerminalFace::Attach(const frmMain& form, MainWindowEvents& events) {
  form_ = &form;
  events_ = &events;
}

// Keys are read from standard input and drawing goes to standard output, so both must be
// terminals.
bool TerminalFace::CanShow() const {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && Screen::CanDrive();
}

void TerminalFace::Show() {
  // Curses starts here, once; later calls only repaint.
  if (!screen_) screen_.emplace();
  dirty_ = true;
  Redraw();
}

void TerminalFace::Activate() {
  if (!screen_) return;
  // The terminal may show something else now, so every cell is resent rather than only the
  // differences.
  screen_->Invalidate();
  dirty_ = true;
  Redraw();
  screen_->Flash();
}

void TerminalFace::SetBusyPointer(bool busy) {
  busy_ = busy;
  dirty_ = true;
}

void TerminalFace::SetFocus(Control control) {
  if (Focusable(control)) focus_ = control;
  dirty_ = true;
}

bool TerminalFace::ProcessPendingEvents() {
  if (!screen_) return false;
  // Skipped calls return false without reading keys or advancing the spinner.
  if (!pacer_.Due()) return false;
  // Drains every waiting key without blocking.
  for (int key; (key = screen_->ReadKey(0)) != kNoKey;) HandleKey(key);
  if (busy_) {
    ++spinner_;
    dirty_ = true;
  }
  Redraw();
  return true;
}

void TerminalFace::WaitForEvents() {
  if (!screen_) return;
  // Brings the screen up to date before the wait, so the user sees the current state while it
  // blocks.
  Redraw();
  int key = screen_->ReadKey(kIdleWaitMs);
  while (key != kNoKey) {
    HandleKey(key);
    key = screen_->ReadKey(0);
  }
  Redraw();
}

bool TerminalFace::Focusable(Control control) const {
  // The layout is indexed by the control's enum value, so its order must match that enum. Only
  // check boxes and buttons can take the focus.
  ControlKind kind = MainWindowLayout()[static_cast<size_t>(control)].kind;
  return form_->Usable(control) && (kind == ControlKind::kCheckBox || kind == ControlKind::kButton);
}

void TerminalFace::KeepFocusUsable() {
  if (Focusable(focus_)) return;
  // Fallback order; if none of the three is focusable the focus stays where it was.
  for (Control c : {Control::cmdUpdate, Control::cmdStop, Control::cmdCancel}) {
    if (Focusable(c)) {
      focus_ = c;
      return;
    }
  }
}

void TerminalFace::MoveFocus(int step) {
  constexpr int count = static_cast<int>(std::size(kTabOrder));
  // A focus outside the tab order gives count here, which the modulo below still wraps.
  int at = static_cast<int>(std::find(std::begin(kTabOrder), std::end(kTabOrder), focus_) -
                            std::begin(kTabOrder));
  // Tries every other entry once and ends back on the current one, so with nothing else focusable
  // the focus stays put.
  for (int i = 1; i <= count; ++i) {
    // The double modulo keeps a backward step in range: from index 0 with step -1 and 9 entries,
    // (-1 % 9 + 9) % 9 = 8, the last entry.
    Control next = kTabOrder[((at + step * i) % count + count) % count];
    if (Focusable(next)) {
      focus_ = next;
      break;
    }
  }
  dirty_ = true;
}

void TerminalFace::Press(Control control) {
  dirty_ = true;
  // The click can change what is enabled or visible, so the focus is checked again afterwards. The
  // flag is set again because a handler that shows a message box ends in Redraw, which clears it.
  events_->Click(control);
  KeepFocusUsable();
  dirty_ = true;
}

void TerminalFace::OpenMenu(std::optional<size_t> menu) {
  // A disabled menu title closes the menu instead of opening it.
  open_menu_ = menu && form_->State(kMenus[*menu].menu).enabled ? menu : std::nullopt;
  dirty_ = true;
}

std::optional<size_t> TerminalFace::MenuOfKey(int key) const {
  // F10 names the first menu whatever its caption; OpenMenu still refuses it when disabled.
  if (key == kF10) return 0;
  for (size_t i = 0; i < std::size(kMenus); ++i) {
    char accelerator = AcceleratorOf(form_->State(kMenus[i].menu).caption);
    // With the caption "&Help" the accelerator is 'h', so kAlt + 'h' = 0x2068 names that menu.
    if (accelerator != '\0' && key == kAlt + accelerator) return i;
  }
  return std::nullopt;
}

void TerminalFace::HandleKey(int key) {
  // Only a repaint is needed: drawing reads the terminal's size and recentres the window each
  // time.
  if (key == kResize) {
    dirty_ = true;
    return;
  }
  // Checked before the open menu, so mouse clicks still work while a menu is open.
  if (key == kMouse) {
    HandleClick(screen_->LastMouse());
    return;
  }
  if (open_menu_) {
    HandleMenuKey(key);
    return;
  }
  // Runs before reading the focus's kind, so Enter below tests a control that can still take the
  // focus.
  KeepFocusUsable();
  ControlKind focus_kind = MainWindowLayout()[static_cast<size_t>(focus_)].kind;
  switch (key) {
    case kTab:
    case kDown:
    case kRight:
      MoveFocus(1);
      break;
    case kBackTab:
    case kUp:
    case kLeft:
      MoveFocus(-1);
      break;
    case kSpace:
      if (Focusable(focus_)) Press(focus_);
      break;
    case kEnter:
      // A focused button takes Enter; elsewhere it presses the default button.
      Press(focus_kind == ControlKind::kButton && Focusable(focus_) ? focus_ : Control::cmdUpdate);
      break;
    case kEscape:
      // The window's close, which a run refuses: the bell, and the model says why.
      if (!events_->CloseRequested()) screen_->Beep();
      // Set either way, because a refused close leaves the model's note telling why.
      dirty_ = true;
      break;
    default:
      // Any other key, a plain letter included, can only open a menu; the window's items have no
      // accelerators here.
      if (std::optional<size_t> menu = MenuOfKey(key)) OpenMenu(menu);
      break;
  }
}

void TerminalFace::HandleMenuKey(int key) {
  // The caller guarantees a menu is open. The reference points into the static kMenus, so it stays
  // valid after open_menu_ is reset below.
  const MenuBarItem& open = kMenus[*open_menu_];
  constexpr size_t kCount = std::size(kMenus);
  switch (key) {
    case kEscape:
    case kF10:
      open_menu_.reset();
      break;
    case kLeft:
    case kBackTab:
      // Adding kCount before subtracting keeps the unsigned index from wrapping: from menu 0 of 2
      // it gives 1. Moving onto a disabled title closes the menu.
      OpenMenu((*open_menu_ + kCount - 1) % kCount);
      break;
    case kRight:
    case kTab:
      OpenMenu((*open_menu_ + 1) % kCount);
      break;
    case kEnter:
    case kSpace:
      open_menu_.reset();
      Press(open.entry);
      break;
    default:
      if (std::optional<size_t> menu = MenuOfKey(key)) {
        OpenMenu(menu);
      } else if (key > 0 && key < 128 && key == AcceleratorOf(form_->State(open.entry).caption)) {
        open_menu_.reset();
        Press(open.entry);
      }
      break;
  }
  dirty_ = true;
}

bool TerminalFace::Fits() const {
  // The hint area's three rows sit under the window, so they count towards the height needed.
  return screen_->Rows() >= kWindowHeight + kHintRows && screen_->Cols() >= kWindowWidth;
}

DialogPlace TerminalFace::MessagePlace() const {
  // Over the Options frame, so that the Status frame stays readable behind a box.
  return {WindowOrigin().first + 2, kWindowWidth - 2};
}

std::pair<int, int> TerminalFace::WindowOrigin() const {
  // Centred as start-up centres the window; in a terminal too small, from its corner.
  return {std::max(0, (screen_->Rows() - kWindowHeight - kHintRows) / 2),
          std::max(0, (screen_->Cols() - kWindowWidth) / 2)};
}

CellRect TerminalFace::MenuTitleCells(size_t menu) const {
  auto [top, left] = WindowOrigin();
  const MenuBarItem& m = kMenus[menu];
  int width = static_cast<int>(Plain(form_->State(m.menu).caption).size()) + 2;
  // Row top + 1 is the menu bar; the width includes the space on each side that DrawMain fills.
  return {top + 1, left + m.col, width, 1};
}

CellRect TerminalFace::MenuBoxCells(size_t menu) const {
  auto [top, left] = WindowOrigin();
  // Three rows, starting under the menu bar: the top border, the entry and the bottom border.
  return {top + 2, left + kMenus[menu].col, kMenuBoxWidth, 3};
}

CellRect TerminalFace::MenuEntryCells(size_t menu) const {
  CellRect box = MenuBoxCells(menu);
  // Spans the box's full width, borders included, so a click on the entry row's border cells still
  // chooses the entry.
  return {box.row + 1, box.col, box.width, 1};
}

std::optional<Control> TerminalFace::ItemAt(int row, int col) const {
  auto [window_top, window_left] = WindowOrigin();
  int top = window_top + 2;  // the client area, under the title and menu bars
  int left = window_left + 1;
  // Only controls in the tab order are tested, so frames and labels are never hit. Each item is
  // matched on its first row alone, and disabled items are returned too; the caller checks
  // Focusable.
  for (Control c : kTabOrder) {
    const ControlState& state = form_->State(c);
    if (!state.visible) continue;
    CellRect cells = MainItemCells(c, state.caption);
    if (row == top + cells.row && col >= left + cells.col && col < left + cells.col + cells.width) {
      return c;
    }
  }
  return std::nullopt;
}

void TerminalFace::HandleClick(const MouseReport& mouse) {
  // In a terminal too small the window is not drawn, so screen cells do not map to its items.
  if (!Fits()) return;
  std::optional<Control> item = ItemAt(mouse.row, mouse.col);
  // Motion only tracks which option box is under the mouse, for its tool tip, and repaints only
  // when that changes.
  if (mouse.kind == MouseReport::Kind::kMotion) {
    std::optional<Control> box =
        item && frmMain::IsOptionBox(*item) ? item : std::optional<Control>();
    if (box != hover_) dirty_ = true;
    hover_ = box;
    return;
  }
  // A double click is handled as a single click.
  if (mouse.kind != MouseReport::Kind::kClick && mouse.kind != MouseReport::Kind::kDoubleClick) {
    return;
  }
  // The menu bar, and the open menu's one entry under it.
  for (size_t i = 0; i < std::size(kMenus); ++i) {
    if (Contains(MenuTitleCells(i), mouse.row, mouse.col)) {
      // Clicking the open menu's own title closes it.
      OpenMenu(open_menu_ == i ? std::nullopt : std::optional<size_t>(i));
      return;
    }
  }
  // With a menu open, any other click only closes it, choosing the entry when it lands on the
  // entry's row; the items behind are not reached.
  if (open_menu_) {
    size_t open = *open_menu_;
    open_menu_.reset();
    dirty_ = true;
    if (Contains(MenuEntryCells(open), mouse.row, mouse.col)) Press(kMenus[open].entry);
    return;
  }
  if (item && Focusable(*item)) {
    focus_ = *item;
    Press(*item);
  }
}

std::string TerminalFace::KeysText() const {
  if (dialog_open_) return kDialogKeys;
  if (open_menu_) return kMenuKeys;
  // A visible Stop button marks a run; whether it is still usable tells a working run from one
  // that is stopping.
  if (form_->State(Control::cmdStop).visible) {
    return form_->Usable(Control::cmdStop) ? kRunKeys : kStoppingKeys;
  }
  return kIdleKeys;
}

std::string TerminalFace::HintText() const {
  // A box under the mouse is asked about; the focus shows its tip when the model has nothing
  // to say.
  const std::string& note = form_->Note();
  std::optional<Control> tipped = hover_;
  // Precedence: the hovered box first, then the model's note, then the focused item's tip. A tip
  // is only shown for option boxes.
  if (!tipped && note.empty()) tipped = focus_;
  if (tipped && frmMain::IsOptionBox(*tipped)) {
    return MainWindowLayout()[static_cast<size_t>(*tipped)].tool_tip;
  }
  return note;
}

void TerminalFace::Redraw() {
  if (!screen_ || !dirty_) return;
  // Cleared first so that a change made during drawing, such as KeepFocusUsable moving the focus,
  // is not lost.
  dirty_ = false;
  DrawAll();
  screen_->Present();
}

void TerminalFace::DrawAll() {
  // The model may have disabled or hidden the focused item since the last draw.
  KeepFocusUsable();
  // The whole window is redrawn each time; Present then sends only the cells that differ.
  screen_->Clear();
  if (!Fits()) {
    DrawTooSmall();
    return;
  }
  DrawMain();
  DrawMenu();
}

void TerminalFace::DrawTooSmall() {
  Screen& s = *screen_;
  std::string line = std::string(kAppTitle) + " needs a terminal of " +
                     std::to_string(kWindowWidth) + " x " +
                     std::to_string(kWindowHeight + kHintRows) + "; this one is " +
                     std::to_string(s.Cols()) + " x " + std::to_string(s.Rows());
  // A line wider than the terminal starts at column 0, and Put cuts it at the edge.
  s.Put(s.Rows() / 2, std::max(0, (s.Cols() - static_cast<int>(line.size())) / 2), line);
}

void TerminalFace::DrawMain() {
  Screen& s = *screen_;
  auto [top, left] = WindowOrigin();
  s.Box(top, left, kWindowHeight, kWindowWidth, kFrame);
  // The title bar; while a run works it carries the busy mark, as the pointer would.
  s.Put(top, left, std::string(kWindowWidth, ' '), kTitle);
  std::string title = kAppTitle;
  s.Put(top, left + (kWindowWidth - static_cast<int>(title.size())) / 2, title, kTitle | kBold);
  if (busy_) {
    // "working " plus one spinner frame is 9 cells, placed from 11 cells before the right edge, so
    // it ends two cells short of it.
    s.Put(top, left + kWindowWidth - 11, std::string("working ") + kSpinner[spinner_ % 4],
          kTitle | kBusy);
  }
  // Menu bar.
  for (size_t i = 0; i < std::size(kMenus); ++i) {
    const ControlState& state = form_->State(kMenus[i].menu);
    CellRect cells = MenuTitleCells(i);
    // Disabled wins over open.
    int attributes = !state.enabled ? kDisabled : open_menu_ == i ? kFocus : kNormal;
    s.Put(cells.row, cells.col, std::string(static_cast<size_t>(cells.width), ' '), attributes);
    PutWithAccelerator(s, cells.row, cells.col + 1, state.caption, attributes);
  }
  // The client area starts under the menu bar and inside the left border; item cells are relative
  // to it.
  int row0 = top + 2;
  int col0 = left + 1;
  for (const ControlLayout& item : MainWindowLayout()) {
    const ControlState& state = form_->State(item.id);
    // Menus are drawn by the menu bar above, not as items.
    if (!state.visible || item.kind == ControlKind::kMenu) continue;
    CellRect cells = MainItemCells(item.id, state.caption);
    int row = row0 + cells.row;
    int col = col0 + cells.col;
    int dim = state.enabled ? kNormal : kDisabled;
    bool focused = item.id == focus_ && Focusable(item.id);
    switch (item.kind) {
      case ControlKind::kFrame:
        s.Box(row, col, cells.height, cells.width, kFrame);
        s.Put(row, col + 1, " " + state.caption + " ", kFrame | kBold);
        break;
      case ControlKind::kCheckBox:
        // Only value 1 shows as checked; any other value shows empty.
        s.Put(row, col, state.value == 1 ? "[X] " : "[ ] ", dim);
        s.Put(row, col + 4, state.caption, dim | (focused ? kFocus : kNormal));
        break;
      case ControlKind::kButton: {
        std::string face = "[ " + state.caption + " ]";
        // Centred in the item's cells; a face wider than the cells starts at the left edge.
        int pad = std::max(0, (cells.width - static_cast<int>(face.size())) / 2);
        int attributes =
            dim | (focused ? kFocus : kNormal) | (item.id == Control::cmdUpdate ? kBold : kNormal);
        s.Put(row, col + pad, face, attributes);
        break;
      }
      case ControlKind::kLabel: {
        std::string text =
            state.caption.substr(0, CharacterCut(state.caption, static_cast<size_t>(cells.width)));
        int pad =
            item.alignment == Alignment::kRight ? cells.width - static_cast<int>(text.size()) : 0;
        s.Put(row, col + std::max(0, pad), text, dim);
        break;
      }
      default:
        break;
    }
  }
  // Row top + kWindowHeight is the first row under the window's bottom border.
  s.Put(top + kWindowHeight, left, KeysText(), kBold);
  std::vector<std::string> lines = WrappedLines(HintText(), kWindowWidth);
  // Wrapped lines beyond the two hint rows are dropped.
  for (int i = 0; i < kHintTextRows && i < static_cast<int>(lines.size()); ++i) {
    s.Put(top + kWindowHeight + 1 + i, left, lines[static_cast<size_t>(i)]);
  }
}

void TerminalFace::DrawMenu() {
  // Drawn after DrawMain so that the box overlays the client area.
  if (!open_menu_) return;
  Screen& s = *screen_;
  const ControlState& entry = form_->State(kMenus[*open_menu_].entry);
  CellRect box = MenuBoxCells(*open_menu_);
  CellRect line = MenuEntryCells(*open_menu_);
  s.Box(box.row, box.col, box.height, box.width, kFrame);
  // Highlights the entry row inside the borders; the caption starts one cell further in.
  s.Put(line.row, line.col + 1, std::string(static_cast<size_t>(line.width - 2), ' '), kFocus);
  PutWithAccelerator(s, line.row, line.col + 2, entry.caption, entry.enabled ? kFocus : kDisabled);
}

void TerminalFace::ShowMessage(const std::string& text, const std::string& title,
                               MessageIcon icon) {
  if (!screen_) return;
  // Any other icon gets no mark.
  MessageMark mark = icon == MessageIcon::kInformation ? MessageMark::kInformation
                     : icon == MessageIcon::kWarning   ? MessageMark::kWarning
                                                       : MessageMark::kNone;
  // Set for the box's whole run, so that the DrawAll callback the box uses to repaint the window
  // behind it shows the dialog's keys.
  dialog_open_ = true;
  RunMessageBox(
      *screen_, *events_, [this] { DrawAll(); }, text, title, mark, MessagePlace());
  dialog_open_ = false;
  // Repaints without the box once it has closed.
  dirty_ = true;
  Redraw();
}

void TerminalFace::ShowAbout(const std::string& app_version) {
  if (!screen_) return;
  // Same pattern as ShowMessage: dialog keys while the box is up, then a full repaint without it.
  dialog_open_ = true;
  RunAboutBox(
      *screen_, *events_, [this] { DrawAll(); }, app_version, MessagePlace());
  dialog_open_ = false;
  dirty_ = true;
  Redraw();
}

}  // namespace tui
}  // namespace marlwick
