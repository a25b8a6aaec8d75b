/*
 * Converts board text to UTF-8 through the board charset's converter or, when that fails to open,
 * byte by byte.
 */
#include "platform/board_text_utf8.h"

namespace marlwick {

BoardTextUtf8::BoardTextUtf8() {
  if (!CharsetConverter::Open(BoardCharset(), &from_board_).ok()) from_board_.reset();
}

std::string BoardTextUtf8::Convert(std::string_view board_text) const {
  if (from_board_) return from_board_->ToUtf8Replacing(board_text, kReplacementCharacter);
  std::string out;
  // Each byte of 0x80 or above becomes one U+FFFD.
  for (char c : board_text) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += kReplacementCharacter;
    }
  }
  return out;
}

}  // namespace marlwick
