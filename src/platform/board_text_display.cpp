/*
 * The constructor decides once whether board text needs converting. Show then converts it from the
 * board charset to UTF-8 and, unless the display is UTF-8, on to the display charset.
 */
#include "platform/board_text_display.h"

#include "platform/text_encoding.h"

namespace marlwick {
namespace {

bool IsUtf8(const std::string& charset) {
  std::string upper = UpperCase(charset);
  return upper == "UTF-8" || upper == "UTF8";
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

BoardTextDisplay::BoardTextDisplay() {
  std::string board = BoardCharset();
  std::string display = DisplayCharset();
  if (display.empty() || UpperCase(board) == UpperCase(display)) return;
  // Each early return leaves passes_unchanged_ true, so Show then returns the text unchanged.
  if (!CharsetConverter::Open(board, &from_board_).ok()) return;
  if (!IsUtf8(display) && !CharsetConverter::Open(display, &to_display_).ok()) return;
  passes_unchanged_ = false;
}

std::string BoardTextDisplay::Show(std::string_view board_text) const {
  // Text with no byte of 0x80 or above is returned without conversion.
  if (passes_unchanged_ || IsAscii(board_text)) return std::string(board_text);
  std::string utf8 = from_board_->ToUtf8(board_text);
  return to_display_ ? to_display_->FromUtf8(utf8) : utf8;
}

}  // namespace marlwick
