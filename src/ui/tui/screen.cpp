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

int CursesAttributes(int attributes) {
  int result = A_NORMAL;
  if (attributes & kBold) result |= A_BOLD;
  if (attributes & kReverse) result |= A_REVERSE;
  if (attributes & kDim) result |= A_DIM;
  if (attributes & kUnderline) result |= A_UNDERLINE;
  return result;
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

bool Screen::TerminalKnown() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  del_curterm(cur_term);
  return true;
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
  shown.resize(CharacterCut(shown, static_cast<size_t>(COLS - col)));
  // Control bytes would move the cursor; a file name may hold any byte.
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  attrset(CursesAttributes(attributes));
  mvaddstr(row, col, shown.c_str());
  attrset(A_NORMAL);
}

void Screen::Box(int row, int col, int height, int width, int attributes) {
  if (height < 2 || width < 2) return;
  attrset(CursesAttributes(attributes));
  mvhline(row, col + 1, ACS_HLINE, width - 2);
  mvhline(row + height - 1, col + 1, ACS_HLINE, width - 2);
  mvvline(row + 1, col, ACS_VLINE, height - 2);
  mvvline(row + 1, col + width - 1, ACS_VLINE, height - 2);
  mvaddch(row, col, ACS_ULCORNER);
  mvaddch(row, col + width - 1, ACS_URCORNER);
  mvaddch(row + height - 1, col, ACS_LLCORNER);
  mvaddch(row + height - 1, col + width - 1, ACS_LRCORNER);
  attrset(A_NORMAL);
}

void Screen::HorizontalLine(int row, int col, int width) {
  if (width > 0) mvhline(row, col, ACS_HLINE, width);
}

void Screen::Present() { refresh(); }

void Screen::Invalidate() { clearok(curscr, TRUE); }

void Screen::Flash() { flash(); }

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
