#pragma once

#include <string>

#include "platform/board_text_display.h"

namespace marlwick::tui {

// Keys as the face sees them: printable characters are themselves (letters in lower case);
// the rest are these codes. Alt with a letter is kAlt plus the letter.
enum Key : int {
  kNoKey = -1,
  kEnter = '\n',
  kTab = '\t',
  kSpace = ' ',
  kEscape = 27,
  kBackTab = 0x1000,
  kUp,
  kDown,
  kLeft,
  kRight,
  kF10,
  kResize,
  kMouse,
  kAlt = 0x2000,
};

// What the mouse did, in screen cells.
struct MouseReport {
  enum class Kind { kClick, kDoubleClick, kMotion, kOther };
  Kind kind = Kind::kOther;
  int row = 0;
  int col = 0;
};

// Text attributes, combined with |. The roles (frame and on) are coloured where the terminal
// has colours and NO_COLOR is not set; elsewhere a focused item and a title bar are shown in
// reverse, a disabled item dim, and a frame or the busy mark as they are.
enum Attribute : int {
  kNormal = 0,
  kBold = 1,
  kUnderline = 2,
  kFrame = 4,
  kFocus = 8,
  kDisabled = 16,
  kTitle = 32,
  kBusy = 64,
};

// The terminal, through curses: the one place that talks to it. Made when the window is
// first shown; destroying it gives the terminal back as it was.
class Screen {
 public:
  Screen();
  ~Screen();

  // True when curses can draw on the terminal that standard output is: its TERM is known and
  // can place the cursor (TERM=dumb cannot). Without this, making a Screen would end the
  // process or draw nothing.
  static bool CanDrive();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  int Rows() const;
  int Cols() const;
  void Clear();
  // Writes text at a cell, cut at the screen's edge (never inside a character). The text is
  // the board's (ASCII is the same in every charset) and is shown in the terminal's charset.
  void Put(int row, int col, const std::string& text, int attributes = kNormal);
  // A frame of line-drawing characters.
  void Box(int row, int col, int height, int width, int attributes = kNormal);
  void HorizontalLine(int row, int col, int width, int attributes = kNormal);
  // Sends what changed since the last call to the terminal.
  void Present();
  // Redraws every cell at the next Present, whatever the terminal shows now.
  void Invalidate();
  void Flash();
  // The terminal's bell.
  void Beep();
  // The next key, waiting up to `timeout_ms` (0: not at all); kNoKey when none came (or a
  // signal cut the wait short).
  int ReadKey(int timeout_ms);
  // The report behind the last kMouse.
  const MouseReport& LastMouse() const { return mouse_; }

 private:
  int CursesAttributes(int attributes) const;

  MouseReport mouse_;
  bool colours_ = false;
  BoardTextDisplay display_;
  bool motion_reported_ = false;
};

}  // namespace marlwick::tui
