/*
 * Maps ASCII letters to the other case byte by byte in a copy; every other byte, UTF-8 included,
 * passes through unchanged.
 */
#include "platform/case_mapping.h"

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

}  // namespace marlwick
