#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marlwick {

// The replacement for whatever cannot be decoded or has no place in the target charset.
inline constexpr char kUndecodable = '?';

// Appends the UTF-8 form of a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t c);

// Decodes the character that begins at `at` and moves `at` past it. A byte that begins no
// well-formed sequence (a stray continuation byte, an overlong form, a surrogate, a value
// beyond U+10FFFF, a sequence cut short) gives nothing and moves `at` by one byte, so that
// decoding picks up again at the next byte.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& at);

// `text` with `replacement` in place of each byte that NextUtf8 refuses: always well-formed.
std::string WellFormedUtf8(std::string_view text, std::string_view replacement);

}  // namespace marlwick
