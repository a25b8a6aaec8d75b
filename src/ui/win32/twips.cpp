/*
 * Scales the designed twips geometry to screen pixels and builds the font, the outer window
 * rectangle and the text widths the native windows use, all from the resolution OfScreen reads.
 */
#include "ui/win32/twips.h"

namespace marlwick::win32ui {

Twips Twips::OfScreen() {
  Twips twips;
  HDC screen = GetDC(nullptr);
  // Without a screen context the defaults of 96 dpi stay.
  if (screen != nullptr) {
    twips.dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
    twips.dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  return twips;
}

RECT Twips::Rect(int left, int top, int width, int height) const {
  // The far edges scale from the summed position, so a rectangle starting where this one ends
  // shares its edge exactly despite rounding.
  return RECT{X(left), Y(top), X(left + width), Y(top + height)};
}

HFONT MakeTahoma(const Twips& twips, bool bold, bool underline) {
  // 8.25 points: the character height in pixels is negative, as a point size.
  int height = -MulDiv(825, twips.dpi_y, 7200);
  return CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                     ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, "Tahoma");
}

RECT CentredFrame(int width, int height, DWORD style, DWORD ex_style, bool menu, HWND over) {
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, style, menu, ex_style);
  int outer_width = frame.right - frame.left;
  int outer_height = frame.bottom - frame.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (over != nullptr) GetWindowRect(over, &area);
  // A 400-pixel-wide frame on a 1024-pixel screen starts at 312.
  int left = area.left + (area.right - area.left - outer_width) / 2;
  int top = area.top + (area.bottom - area.top - outer_height) / 2;
  return RECT{left, top, left + outer_width, top + outer_height};
}

int TextWidth(HWND window, HFONT font, const std::string& text) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // The old font goes back before the context is released.
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

}  // namespace marlwick::win32ui
