/*
 * Encodes and decodes UTF-8. NextUtf8 reads one scalar value or rejects one byte, AppendUtf8
 * writes one value back, and WellFormedUtf8 pairs them to re-encode text with each rejected byte
 * replaced.
 */
#include "platform/utf8.h"

namespace marlwick {

void AppendUtf8(std::string& out, char32_t c) {
  auto byte = [&out](char32_t bits) { out += static_cast<char>(bits); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    // Example: U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

std::optional<char32_t> NextUtf8(std::string_view text, size_t& at) {
  auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length;
  char32_t c;
  // The smallest value each length may carry; anything below is an overlong form.
  char32_t least;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    ++at;
    return std::nullopt;
  }
  // This check comes before any continuation byte is read, so a sequence cut off at the end never
  // reads past the text.
  if (text.size() - at < length) {
    ++at;
    return std::nullopt;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      // Moving on by one byte lets a non-continuation byte start its own sequence on the next
      // call.
      ++at;
      return std::nullopt;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Example: C0 80 decodes to 0, which is below 0x80, so it is an overlong form and is rejected.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return std::nullopt;
  }
  at += length;
  return c;
}

std::string WellFormedUtf8(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    if (std::optional<char32_t> c = NextUtf8(text, at)) {
      AppendUtf8(out, *c);
    } else {
      out += replacement;
    }
  }
  return out;
}

}  // namespace marlwick
