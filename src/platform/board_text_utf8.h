#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/charset_converter.h"

namespace marlwick {

// U+FFFD, the replacement character, in UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The board's 8-bit text (see BoardCharset) in UTF-8, for documents that other programs read
// (the check's and the run report's JSON): always well-formed, with U+FFFD for each byte that
// begins no character of the charset. Where the system has no converter for the board's
// charset, ASCII passes and every other byte becomes U+FFFD.
class BoardTextUtf8 {
 public:
  BoardTextUtf8();
  std::string Convert(std::string_view board_text) const;

 private:
  std::unique_ptr<CharsetConverter> from_board_;
};

}  // namespace marlwick
