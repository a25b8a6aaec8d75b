#include "platform/ascii_case.h"
#include "platform/text_encoding.h"

namespace marlwick {

// Byte text changes its ASCII letters only, on every system: the keys of a board's records
// must be the same whichever system made them, and a UTF-8 name is never damaged.
std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return out;
}

bool HasUpperCase(std::string_view text) {
  for (char c : text) {
    if (AsciiLower(static_cast<unsigned char>(c)) != static_cast<unsigned char>(c)) return true;
  }
  return false;
}

}  // namespace marlwick
