#include "ui/tui/screen.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text_encoding.h"

namespace marlwick::tui {
namespace {

// xterm's "report every motion" mode, for tool tips on hover. Terminals that do not know it
// ignore the sequence.
constexpr char kMotionOn[] = "\033[?1003h";
constexpr char kMotionOff[] = "\033[?1003l";

// The colour pairs of the roles: sparing, on the terminal's own background, as the terminal
// tools sysops know colour their frames and focus.
enum ColourPair : short { kFramePair = 1, kFocusPair, kDisabledPair, kTitlePair, kBusyPair };

bool ColoursWanted() {
  const char* no_color = std::getenv("NO_COLOR");
  return has_colors() && (no_color == nullptr || *no_color == '\0');
}

void StartColours() {
  start_color();
  use_default_colors();
  init_pair(kFramePair, COLOR_CYAN, -1);
  init_pair(kFocusPair, COLOR_BLACK, COLOR_CYAN);
  // Bright black where the terminal has it; elsewhere the dim attribute does the work.
  init_pair(kDisabledPair, COLORS >= 16 ? 8 : -1, -1);
  init_pair(kTitlePair, COLOR_WHITE, COLOR_BLUE);
  init_pair(kBusyPair, COLOR_YELLOW, COLOR_BLUE);
}

bool TerminalReportsMotion() {
  const char* term = std::getenv("TERM");
  if (term == nullptr) return false;
  for (const char* family : {"xterm", "tmux", "screen", "rxvt", "alacritty", "foot", "kitty"}) {
    if (std::strncmp(term, family, std::strlen(family)) == 0) return true;
  }
  return false;
}

}  // namespace

bool Screen::CanDrive() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  char* moves_cursor = tigetstr(const_cast<char*>("cup"));
  bool addressable = moves_cursor != nullptr && moves_cursor != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressable;
}

int Screen::CursesAttributes(int attributes) const {
  int result = A_NORMAL;
  if (attributes & kBold) result |= A_BOLD;
  if (attributes & kUnderline) result |= A_UNDERLINE;
  if (!colours_) {
    if (attributes & (kFocus | kTitle)) result |= A_REVERSE;
    if (attributes & kDisabled) result |= A_DIM;
    return result;
  }
  if (attributes & kFocus) return result | COLOR_PAIR(kFocusPair);
  if (attributes & kBusy) return result | A_BOLD | COLOR_PAIR(kBusyPair);
  if (attributes & kTitle) return result | A_BOLD | COLOR_PAIR(kTitlePair);
  if (attributes & kDisabled)
    return result | (COLORS >= 16 ? A_NORMAL : A_DIM) | COLOR_PAIR(kDisabledPair);
  if (attributes & kFrame) return result | COLOR_PAIR(kFramePair);
  return result;
}

Screen::Screen() {
  std::setlocale(LC_ALL, "");
  // A lone Escape is told from an Alt combination within this many milliseconds.
  set_escdelay(25);
  initscr();
  cbreak();  // Ctrl-C still interrupts, as it does every terminal program
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
  colours_ = ColoursWanted();
  if (colours_) StartColours();
  if (TerminalReportsMotion()) {
    std::fputs(kMotionOn, stdout);
    std::fflush(stdout);
    motion_reported_ = true;
  }
}

Screen::~Screen() {
  if (motion_reported_) {
    std::fputs(kMotionOff, stdout);
    std::fflush(stdout);
  }
  curs_set(1);
  endwin();
}

int Screen::Rows() const { return LINES; }
int Screen::Cols() const { return COLS; }

void Screen::Clear() { erase(); }

void Screen::Put(int row, int col, const std::string& text, int attributes) {
  if (row < 0 || row >= LINES || col >= COLS) return;
  std::string shown = text;
  if (col < 0) {
    if (static_cast<int>(shown.size()) <= -col) return;
    shown.erase(0, static_cast<size_t>(-col));
    col = 0;
  }
  // Cut while a byte is a column (the board's charsets are of one byte a character).
  shown.resize(CharacterCut(shown, static_cast<size_t>(COLS - col)));
  // Control bytes would move the cursor; a file name may hold any byte.
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  attrset(CursesAttributes(attributes));
  mvaddstr(row, col, display_.Show(shown).c_str());
  attrset(A_NORMAL);
}

void Screen::Box(int row, int col, int height, int width, int attributes) {
  if (height < 2 || width < 2) return;
  // The wide characters: Unicode's line drawing under a UTF-8 locale, where the terminal's
  // alternate character set (ACS_) shows as letters in tmux, screen and the Linux console.
  attrset(CursesAttributes(attributes));
  mvhline_set(row, col + 1, WACS_HLINE, width - 2);
  mvhline_set(row + height - 1, col + 1, WACS_HLINE, width - 2);
  mvvline_set(row + 1, col, WACS_VLINE, height - 2);
  mvvline_set(row + 1, col + width - 1, WACS_VLINE, height - 2);
  mvadd_wch(row, col, WACS_ULCORNER);
  mvadd_wch(row, col + width - 1, WACS_URCORNER);
  mvadd_wch(row + height - 1, col, WACS_LLCORNER);
  mvadd_wch(row + height - 1, col + width - 1, WACS_LRCORNER);
  attrset(A_NORMAL);
}

void Screen::HorizontalLine(int row, int col, int width, int attributes) {
  attrset(CursesAttributes(attributes));
  if (width > 0) mvhline_set(row, col, WACS_HLINE, width);
  attrset(A_NORMAL);
}

void Screen::Present() { refresh(); }

void Screen::Invalidate() { clearok(curscr, TRUE); }

void Screen::Flash() { flash(); }

void Screen::Beep() { beep(); }

int Screen::ReadKey(int timeout_ms) {
  timeout(timeout_ms);
  int key = getch();
  switch (key) {
    case ERR:
      return kNoKey;
    case KEY_BTAB:
      return kBackTab;
    case KEY_UP:
      return kUp;
    case KEY_DOWN:
      return kDown;
    case KEY_LEFT:
      return kLeft;
    case KEY_RIGHT:
      return kRight;
    case KEY_F(10):
      return kF10;
    case KEY_RESIZE:
      // The whole screen is sent again at the next refresh, in its new size.
      Invalidate();
      return kResize;
    case KEY_ENTER:
    case '\r':
    case '\n':
      return kEnter;
    case KEY_MOUSE: {
      MEVENT event{};
      if (getmouse(&event) != OK) return kNoKey;
      mouse_.row = event.y;
      mouse_.col = event.x;
      if (event.bstate & (BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED)) {
        mouse_.kind = MouseReport::Kind::kDoubleClick;
      } else if (event.bstate & (BUTTON1_CLICKED | BUTTON1_RELEASED)) {
        mouse_.kind = MouseReport::Kind::kClick;
      } else if (event.bstate & REPORT_MOUSE_POSITION) {
        mouse_.kind = MouseReport::Kind::kMotion;
      } else {
        mouse_.kind = MouseReport::Kind::kOther;
      }
      return kMouse;
    }
    case 27: {
      // Escape followed at once by a letter is how terminals send Alt with that letter; by
      // anything else, a sequence curses does not know, which must not count as Escape (it
      // would close the window).
      timeout(0);
      int next = getch();
      if (next == ERR) return kEscape;
      if (next < 128 && std::isalpha(next)) return kAlt + std::tolower(next);
      while (getch() != ERR) {
      }
      return kNoKey;
    }
    default:
      return key < 128 && std::isalpha(key) ? std::tolower(key) : key;
  }
}

}  // namespace marlwick::tui
