#pragma once

namespace marlwick {

// The case of an ASCII letter; every other character stays as it is.
constexpr char32_t AsciiUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr char32_t AsciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

}  // namespace marlwick
