#pragma once

#include <string>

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

// Text attributes, combined with |.
enum Attribute : int {
  kNormal = 0,
  kBold = 1,
  kReverse = 2,
  kDim = 4,
  kUnderline = 8,
};

// The terminal, through curses: the one place that talks to it. Made when the window is
// first shown; destroying it gives the terminal back as it was.
class Screen {
 public:
  Screen();
  ~Screen();

  // True when the terminal that standard output is can be drawn on: its TERM is known.
  // Without this, making a Screen would end the process.
  static bool TerminalKnown();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  int Rows() const;
  int Cols() const;
  void Clear();
  // Writes text at a cell, cut at the screen's edge (never inside a UTF-8 character).
  void Put(int row, int col, const std::string& text, int attributes = kNormal);
  // A frame of line-drawing characters.
  void Box(int row, int col, int height, int width, int attributes = kNormal);
  void HorizontalLine(int row, int col, int width);
  // Sends what changed since the last call to the terminal.
  void Present();
  // Redraws every cell at the next Present, whatever the terminal shows now.
  void Invalidate();
  void Flash();
  // The next key, waiting up to `timeout_ms` (0: not at all); kNoKey when none came (or a
  // signal cut the wait short).
  int ReadKey(int timeout_ms);
  // The report behind the last kMouse.
  const MouseReport& LastMouse() const { return mouse_; }

 private:
  MouseReport mouse_;
  bool motion_reported_ = false;
};

}  // namespace marlwick::tui
