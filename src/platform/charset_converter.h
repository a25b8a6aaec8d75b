#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace marlwick {

// What the board's files are written in unless the setting names another charset.
inline constexpr std::string_view kWindows1252 = "WINDOWS-1252";

// The charset of the board's 8-bit text: the one the setting MARLWICK_CHARSET names
// ("UTF-8", "CP437", ...), Windows-1252 when it names none.
std::string BoardCharset();

// Converts between UTF-8 and one other charset with the operating system's own converter, so
// that every charset the system knows works without a table of ours. Neither direction
// fails on the text itself: what cannot be converted becomes "?".
class CharsetConverter {
 public:
  // Fails when the system cannot convert between UTF-8 and `charset`.
  static Status Open(const std::string& charset, std::unique_ptr<CharsetConverter>* converter);

  virtual ~CharsetConverter() = default;
  // One "?" for each character that the charset lacks.
  virtual std::string FromUtf8(std::string_view utf8) = 0;
  // One "?" for each byte that begins no character of the charset.
  std::string ToUtf8(std::string_view text) { return ToUtf8Replacing(text, "?"); }
  // One `replacement` for each byte that begins no character of the charset.
  virtual std::string ToUtf8Replacing(std::string_view text, std::string_view replacement) = 0;
  // The length of `text` less a character of the charset that the end of the text cuts
  // short; a byte that begins no character counts as one.
  virtual size_t WholeCharacters(std::string_view text) = 0;
};

}  // namespace marlwick
