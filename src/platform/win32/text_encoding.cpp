#include "platform/text_encoding.h"

#include <memory>
#include <string>

#include "platform/ascii_case.h"
#include "platform/board_text_display.h"
#include "platform/charset_converter.h"
#include "platform/win32/windows_api.h"

namespace marlwick {
namespace {

// CharUpperW and CharLowerW map one character when it is passed in place of a pointer.
char32_t MapOne(char32_t c, LPWSTR (*map)(LPWSTR)) {
  if (c == 0 || c > 0xFFFF || (c >= 0xD800 && c < 0xE000)) return c;
  LPWSTR mapped = map(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c)));
  return static_cast<char32_t>(reinterpret_cast<uintptr_t>(mapped) & 0xFFFF);
}

}  // namespace

char32_t UpperCaseCharacter(char32_t c) { return MapOne(c, CharUpperW); }
char32_t LowerCaseCharacter(char32_t c) { return MapOne(c, CharLowerW); }

size_t CharacterCut(std::string_view text, size_t width) {
  if (width >= text.size()) return text.size();
  // A cut after printable ASCII alone splits no character, in UTF-8 or any multi-byte charset.
  if (IsPrintableAscii(text.substr(0, width))) return width;
  // Names come through the ANSI functions in the system's code page; the board's own charset
  // decides what a character is.
  std::unique_ptr<CharsetConverter> board;
  if (CharsetConverter::Open(BoardCharset(), &board).ok()) {
    return board->WholeCharacters(text.substr(0, width));
  }
  return width;
}

std::string DisplayCharset() {
  // Without a console of its own the program shows board text only in its window, which
  // takes the board's bytes as they are.
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0) return "";
  return code_page == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(code_page);
}

}  // namespace marlwick
