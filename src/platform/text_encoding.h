#pragma once

#include <string>
#include <string_view>

namespace marlwick {

// Upper and lower case as this system maps them. On POSIX only the ASCII letters change, so
// UTF-8 names and texts are never damaged.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// True when LowerCase would change the text.
bool HasUpperCase(std::string_view text);

// One Unicode character in upper or lower case by the system's Unicode rules (one character
// for one, so a text keeps its length in characters); characters without case are unchanged.
// For text that has been decoded from a known encoding, where no byte can be misread.
char32_t UpperCaseCharacter(char32_t c);
char32_t LowerCaseCharacter(char32_t c);

// The longest prefix of `text`, at most `width` bytes, that ends on a character boundary.
// On POSIX a UTF-8 sequence is never split, nor a character of the board's charset (see
// BoardCharset); other bytes count one each.
size_t CharacterCut(std::string_view text, size_t width);

}  // namespace marlwick
