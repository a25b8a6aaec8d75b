#include "id3/frame_text.h"

#include <algorithm>
#include <vector>

#include "platform/utf8.h"

namespace marlwick {
namespace {

enum TextEncoding : uint8_t { kLatin1 = 0, kUtf16 = 1, kUtf16BigEndian = 2, kUtf8 = 3 };
enum class ByteOrder { kLittleEndian, kBigEndian };

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr char kValueSeparator = '/';

// The strings that terminators of `unit` zero bytes separate; a terminator counts only where
// a unit begins, so the zero high byte of a UTF-16 character never ends a string.
std::vector<std::string_view> SplitStrings(std::string_view text, size_t unit) {
  std::vector<std::string_view> strings;
  size_t start = 0;
  for (size_t at = 0; at + unit <= text.size(); at += unit) {
    std::string_view candidate = text.substr(at, unit);
    if (std::all_of(candidate.begin(), candidate.end(), [](char c) { return c == '\0'; })) {
      strings.push_back(text.substr(start, at - start));
      start = at + unit;
    }
  }
  if (start < text.size()) strings.push_back(text.substr(start));
  return strings;
}

// Taggers that leave out the byte-order mark still write mostly Latin letters, whose high
// byte is zero: the zeros show which byte of each unit is the high one.
ByteOrder GuessByteOrder(std::string_view text) {
  size_t zeros_first = 0, zeros_second = 0;
  for (size_t at = 0; at + 1 < text.size(); at += 2) {
    zeros_first += text[at] == '\0';
    zeros_second += text[at + 1] == '\0';
  }
  return zeros_second > zeros_first ? ByteOrder::kLittleEndian : ByteOrder::kBigEndian;
}

// A byte-order mark at the start sets `order`, for this string and the ones after it.
std::string DecodeUtf16(std::string_view text, ByteOrder& order) {
  if (text.starts_with("\xFF\xFE")) {
    order = ByteOrder::kLittleEndian;
    text.remove_prefix(2);
  } else if (text.starts_with("\xFE\xFF")) {
    order = ByteOrder::kBigEndian;
    text.remove_prefix(2);
  }
  auto unit = [&](size_t at) -> char32_t {
    auto first = static_cast<unsigned char>(text[at]);
    auto second = static_cast<unsigned char>(text[at + 1]);
    return order == ByteOrder::kBigEndian ? (first << 8) | second : (second << 8) | first;
  };
  auto surrogate = [](char32_t u, char32_t base) { return u >= base && u < base + 0x400; };
  std::string out;
  size_t at = 0;
  for (; at + 1 < text.size(); at += 2) {
    char32_t u = unit(at);
    if (surrogate(u, 0xD800) && at + 3 < text.size() && surrogate(unit(at + 2), 0xDC00)) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(at + 2) - 0xDC00));
      at += 2;
    } else if (surrogate(u, 0xD800) || surrogate(u, 0xDC00)) {
      out += kUndecodable;
    } else {
      AppendUtf8(out, u);
    }
  }
  // Half a unit at the end: a stray one-byte terminator is no text, anything else is.
  if (at < text.size() && text[at] != '\0') out += kUndecodable;
  return out;
}

std::string DecodeUtf8(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  return WellFormedUtf8(text, std::string_view(&kUndecodable, 1));
}

}  // namespace

std::string DecodeFrameText(std::string_view data, uint8_t version, CharsetConverter& latin1) {
  if (data.empty()) return "";
  const auto encoding = static_cast<uint8_t>(data.front());
  std::string_view text = data.substr(1);
  if (encoding > kUtf8) return std::string(1, kUndecodable);

  const bool utf16 = encoding == kUtf16 || encoding == kUtf16BigEndian;
  ByteOrder order = encoding == kUtf16 ? GuessByteOrder(text) : ByteOrder::kBigEndian;
  std::string joined;
  for (std::string_view string : SplitStrings(text, utf16 ? 2 : 1)) {
    std::string decoded = encoding == kLatin1 ? latin1.ToUtf8(string)
                          : utf16             ? DecodeUtf16(string, order)
                                              : DecodeUtf8(string);
    // Before version 4 a terminator ends the text; whatever follows it is not shown.
    if (version < 4) return decoded;
    if (decoded.empty()) continue;
    if (!joined.empty()) joined += kValueSeparator;
    joined += decoded;
  }
  return joined;
}

std::string DecodeLatin1Text(std::string_view text, CharsetConverter& latin1) {
  return latin1.ToUtf8(text.substr(0, text.find('\0')));
}

}  // namespace marlwick
