#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/charset_converter.h"

namespace marlwick {

// The charset this system shows text in: the locale's (LC_CTYPE, as the environment sets it)
// on POSIX, the console's output code page on Windows. "" when only ASCII is known to show.
std::string DisplayCharset();

// The board's 8-bit text (see BoardCharset) as the terminal or console shows it, for display
// only: the window, a preview's lines, the progress line. Files always keep the board's bytes.
// Text passes unchanged where the two charsets are the same, where only ASCII is known to
// show, or where the system has no converter; what the display lacks becomes "?".
class BoardTextDisplay {
 public:
  BoardTextDisplay();
  std::string Show(std::string_view board_text) const;

 private:
  std::unique_ptr<CharsetConverter> from_board_;  // board charset <-> UTF-8
  std::unique_ptr<CharsetConverter> to_display_;  // display charset <-> UTF-8, when not UTF-8
  bool passes_unchanged_ = true;
};

}  // namespace marlwick
