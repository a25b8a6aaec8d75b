#include "platform/charset_converter.h"

#include <cstdlib>

#include "platform/text_encoding.h"
#include "platform/utf8.h"
#include "platform/win32/win32_errors.h"

namespace marlwick {
namespace {

struct NamedCodePage {
  const char* name;
  UINT code_page;
};

// Charset names as iconv spells them, for the settings a board moved from POSIX keeps; the
// numbered families (CP437, WINDOWS-1251, IBM850, ISO-8859-2) are read from their numbers.
constexpr NamedCodePage kNamedCodePages[] = {
    {"UTF-8", CP_UTF8}, {"UTF8", CP_UTF8},  {"US-ASCII", 20127}, {"ASCII", 20127},
    {"SHIFT_JIS", 932}, {"SHIFT-JIS", 932}, {"SJIS", 932},       {"GBK", 936},
    {"GB2312", 936},    {"BIG5", 950},      {"EUC-KR", 51949},   {"EUC-JP", 20932},
    {"KOI8-R", 20866},  {"KOI8-U", 21866},  {"LATIN1", 28591},
};

bool Numbered(const std::string& upper, std::string_view family, UINT* number) {
  if (upper.compare(0, family.size(), family) != 0 || upper.size() == family.size()) return false;
  UINT value = 0;
  for (char c : std::string_view(upper).substr(family.size())) {
    if (c < '0' || c > '9' || value > 100000) return false;
    value = value * 10 + static_cast<UINT>(c - '0');
  }
  *number = value;
  return true;
}

bool CodePageOf(const std::string& charset, UINT* code_page) {
  std::string upper = UpperCase(charset);
  for (const NamedCodePage& named : kNamedCodePages) {
    if (upper == named.name) {
      *code_page = named.code_page;
      return true;
    }
  }
  UINT number = 0;
  for (std::string_view family : {"WINDOWS-", "CP", "IBM", "MS-"}) {
    if (Numbered(upper, family, code_page)) return true;
  }
  for (std::string_view family : {"ISO-8859-", "ISO8859-", "ISO_8859-"}) {
    if (Numbered(upper, family, &number) && number >= 1 && number <= 16) {
      *code_page = 28590 + number;
      return true;
    }
  }
  return false;
}

// Windows reads the bytes that its 8-bit code pages leave unassigned (0x81 of Windows-1252)
// as the C1 control characters; only the ISO-8859 pages really hold those.
bool IsUnassignedByte(UINT code_page, unsigned char byte, char32_t read) {
  bool iso_8859 = code_page >= 28591 && code_page <= 28606;
  return byte >= 0x80 && read >= 0x80 && read <= 0x9F && !iso_8859;
}

std::wstring Utf16(char32_t c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  c -= 0x10000;
  return {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
}

class CodePageConverter : public CharsetConverter {
 public:
  explicit CodePageConverter(UINT code_page) : code_page_(code_page) {}

  // A sequence cut short by the end of the text is one "?", as iconv reports it.
  std::string FromUtf8(std::string_view text) override {
    if (code_page_ == CP_UTF8) return Utf8Checked(text, std::string_view(&kUndecodable, 1));
    size_t whole = WholeUtf8(text);
    std::string_view utf8 = text.substr(0, whole);
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
      std::optional<char32_t> c = NextUtf8(utf8, at);
      if (!c) {
        out += kUndecodable;
      } else {
        AppendCharacter(*c, out);
      }
    }
    if (whole < text.size()) out += kUndecodable;
    return out;
  }

  std::string ToUtf8Replacing(std::string_view text, std::string_view replacement) override {
    if (code_page_ == CP_UTF8) return Utf8Checked(text, replacement);
    std::string out;
    for (size_t at = 0; at < text.size();) {
      size_t length = CharacterLength(text, at);
      wchar_t wide[4];
      int n = length == 0 ? 0
                          : MultiByteToWideChar(code_page_, MB_ERR_INVALID_CHARS, text.data() + at,
                                                static_cast<int>(length), wide, 4);
      if (n <= 0) {
        out += replacement;
        ++at;
        continue;
      }
      char32_t first = static_cast<char32_t>(wide[0]);
      if (n == 2 && first >= 0xD800 && first < 0xDC00) {
        AppendUtf8(out,
                   0x10000 + ((first - 0xD800) << 10) + (static_cast<char32_t>(wide[1]) - 0xDC00));
      } else if (length == 1 &&
                 IsUnassignedByte(code_page_, static_cast<unsigned char>(text[at]), first)) {
        out += replacement;
      } else {
        for (int i = 0; i < n; ++i) AppendUtf8(out, static_cast<char32_t>(wide[i]));
      }
      at += length;
    }
    return out;
  }

  size_t WholeCharacters(std::string_view text) override {
    if (code_page_ == CP_UTF8) return WholeUtf8(text);
    for (size_t at = 0; at < text.size();) {
      size_t length = CharacterLength(text, at);
      if (length == 0) return at;
      at += length;
    }
    return text.size();
  }

 private:
  // The bytes of the character at `at`: two after a lead byte of a double-byte code page, one
  // otherwise; 0 when the text ends after a lead byte.
  size_t CharacterLength(std::string_view text, size_t at) const {
    if (!IsDBCSLeadByteEx(code_page_, static_cast<BYTE>(text[at]))) return 1;
    return at + 1 < text.size() ? 2 : 0;
  }

  // UTF-8 kept as it is, `replacement` for each byte that begins no well-formed sequence and
  // one for a sequence cut short by the end of the text, as iconv reports it.
  static std::string Utf8Checked(std::string_view text, std::string_view replacement) {
    size_t whole = WholeUtf8(text);
    std::string out = WellFormedUtf8(text.substr(0, whole), replacement);
    if (whole < text.size()) out += replacement;
    return out;
  }

  // A UTF-8 text less a sequence cut short by its end: a lead byte followed by fewer
  // continuation bytes than it announces.
  static size_t WholeUtf8(std::string_view text) {
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      unsigned char byte = static_cast<unsigned char>(text[text.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;
      size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      return needed > back ? text.size() - back : text.size();
    }
    return text.size();
  }

  void AppendCharacter(char32_t c, std::string& out) const {
    std::wstring wide = Utf16(c);
    char bytes[8];
    BOOL used_default = FALSE;
    int n = WideCharToMultiByte(code_page_, WC_NO_BEST_FIT_CHARS, wide.data(),
                                static_cast<int>(wide.size()), bytes, sizeof bytes, nullptr,
                                &used_default);
    if (n <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
      // Some code pages (the ISO-2022 and UTF-7 families) take no flags.
      n = WideCharToMultiByte(code_page_, 0, wide.data(), static_cast<int>(wide.size()), bytes,
                              sizeof bytes, nullptr, nullptr);
    }
    if (n <= 0 || used_default) {
      out += kUndecodable;
    } else {
      out.append(bytes, static_cast<size_t>(n));
    }
  }

  UINT code_page_;
};

}  // namespace

Status CharsetConverter::Open(const std::string& charset,
                              std::unique_ptr<CharsetConverter>* converter) {
  UINT code_page = 0;
  if (!CodePageOf(charset, &code_page) || !IsValidCodePage(code_page)) {
    return Status::Error(ERROR_INVALID_PARAMETER,
                         "The system has no converter for the charset " + charset);
  }
  *converter = std::make_unique<CodePageConverter>(code_page);
  return Status::OK();
}

}  // namespace marlwick
