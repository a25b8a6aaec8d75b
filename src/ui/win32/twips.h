#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace marlwick::win32ui {

// The screen's pixels per inch, read once per window: the designed geometry is in twips
// (1440 to the inch), so that the window keeps its proportions at any resolution.
struct Twips {
  int dpi_x = 96;
  int dpi_y = 96;

  static Twips OfScreen();
  int X(int twips) const { return MulDiv(twips, dpi_x, 1440); }
  int Y(int twips) const { return MulDiv(twips, dpi_y, 1440); }
  RECT Rect(int left, int top, int width, int height) const;
};

// Tahoma 8.25 pt at the screen's resolution.
HFONT MakeTahoma(const Twips& twips, bool bold, bool underline = false);

// The outer rectangle of a window whose client area is `width` x `height` pixels, centred on
// `over` (the screen when null).
RECT CentredFrame(int width, int height, DWORD style, DWORD ex_style, bool menu, HWND over);

// The width of a text in a font, for labels sized to their text.
int TextWidth(HWND window, HFONT font, const std::string& text);

}  // namespace marlwick::win32ui
