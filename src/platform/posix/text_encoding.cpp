#include "platform/text_encoding.h"

namespace marlwick {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

size_t CharacterCut(std::string_view text, size_t width) {
  if (width >= text.size()) return text.size();
  auto continuation = [&](size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  if (!continuation(width)) return width;
  // Step back to the lead byte of the sequence the cut would split; a UTF-8 sequence is at
  // most four bytes, so anything else is 8-bit text that may be cut anywhere.
  for (size_t back = 1; back <= 3 && back <= width; ++back) {
    size_t lead = width - back;
    unsigned char byte = static_cast<unsigned char>(text[lead]);
    if ((byte & 0xC0) == 0xC0) return lead;
    if (!continuation(lead)) break;
  }
  return width;
}

}  // namespace marlwick
