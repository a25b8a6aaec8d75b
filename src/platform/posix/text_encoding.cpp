#include "platform/text_encoding.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <memory>

#include "platform/ascii_case.h"
#include "platform/board_text_display.h"
#include "platform/charset_converter.h"

namespace marlwick {
namespace {

// The C library maps case by the locale; its Unicode one holds the whole Unicode table,
// whatever locale the program was started in. Without it only ASCII letters change.
locale_t UnicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

size_t Utf8Cut(std::string_view text, size_t width) {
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

}  // namespace

char32_t UpperCaseCharacter(char32_t c) {
  locale_t locale = UnicodeLocale();
  return locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale)) : AsciiUpper(c);
}

char32_t LowerCaseCharacter(char32_t c) {
  locale_t locale = UnicodeLocale();
  return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)) : AsciiLower(c);
}

size_t CharacterCut(std::string_view text, size_t width) {
  if (width >= text.size()) return text.size();
  // A cut after printable ASCII alone splits no character, in UTF-8 or any multi-byte charset.
  if (IsPrintableAscii(text.substr(0, width))) return width;
  // Names on a POSIX disk are UTF-8 whatever the board's charset, so a UTF-8 sequence is never
  // split; a board that keeps a multi-byte charset other than UTF-8 needs its own characters
  // kept whole as well, which only its converter can tell.
  size_t cut = Utf8Cut(text, width);
  std::unique_ptr<CharsetConverter> board;
  if (CharsetConverter::Open(BoardCharset(), &board).ok()) {
    cut = board->WholeCharacters(text.substr(0, cut));
  }
  return cut;
}

std::string DisplayCharset() {
  // The C locale's charset is plain ASCII: nothing beyond it is known to show.
  std::string codeset = nl_langinfo(CODESET);
  return codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ? std::string() : codeset;
}

}  // namespace marlwick
