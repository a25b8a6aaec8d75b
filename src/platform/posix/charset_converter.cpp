#include "platform/charset_converter.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>

#include "platform/utf8.h"

namespace marlwick {
namespace {

constexpr std::string_view kUtf8 = "UTF-8";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// How far to step past input that iconv refuses: the whole character when the input is
// UTF-8 (it may be well-formed but missing from the target), else one byte.
using SkipLength = size_t (*)(std::string_view rest);

size_t Utf8CharacterLength(std::string_view rest) {
  size_t at = 0;
  NextUtf8(rest, at);
  return at;
}

size_t OneByte(std::string_view) { return 1; }

Status NoConverter(int error_number, const std::string& charset) {
  return Status::Error(error_number, "The system has no converter for the charset " + charset);
}

// Appends the conversion of `text` to `out` and returns how many bytes of it were taken: all
// but a character cut short by the end of the text. What iconv refuses becomes `replacement`
// and is stepped over by `skip`.
size_t Convert(iconv_t converter, std::string_view text, SkipLength skip,
               std::string_view replacement, std::string& out) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  // iconv's input pointer is not const, but it only reads through it.
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char buffer[512];
  for (;;) {
    char* next = buffer;
    size_t room = sizeof buffer;
    const bool flushing = in_left == 0;
    size_t result = flushing ? iconv(converter, nullptr, nullptr, &next, &room)
                             : iconv(converter, &in, &in_left, &next, &room);
    out.append(buffer, static_cast<size_t>(next - buffer));
    if (result != static_cast<size_t>(-1)) {
      if (flushing) return text.size();
      continue;
    }
    if (errno == E2BIG) continue;
    if (errno == EINVAL) return text.size() - in_left;
    // EILSEQ: no character of the source, or none of the target.
    size_t n = std::min(in_left, skip(std::string_view(in, in_left)));
    out += replacement;
    in += n;
    in_left -= n;
  }
}

std::string ConvertAll(iconv_t converter, std::string_view text, SkipLength skip,
                       std::string_view replacement) {
  std::string out;
  if (Convert(converter, text, skip, replacement, out) < text.size()) out += replacement;
  return out;
}

class IconvConverter : public CharsetConverter {
 public:
  IconvConverter(iconv_t from_utf8, iconv_t to_utf8) : from_utf8_(from_utf8), to_utf8_(to_utf8) {}
  ~IconvConverter() override {
    iconv_close(from_utf8_);
    iconv_close(to_utf8_);
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  std::string FromUtf8(std::string_view utf8) override {
    return ConvertAll(from_utf8_, utf8, Utf8CharacterLength, std::string_view(&kUndecodable, 1));
  }
  std::string ToUtf8Replacing(std::string_view text, std::string_view replacement) override {
    return ConvertAll(to_utf8_, text, OneByte, replacement);
  }
  size_t WholeCharacters(std::string_view text) override {
    std::string ignored;
    return Convert(to_utf8_, text, OneByte, "", ignored);
  }

 private:
  iconv_t from_utf8_;
  iconv_t to_utf8_;
};

}  // namespace

Status CharsetConverter::Open(const std::string& charset,
                              std::unique_ptr<CharsetConverter>* converter) {
  const std::string utf8(kUtf8);
  iconv_t from_utf8 = iconv_open(charset.c_str(), utf8.c_str());
  if (from_utf8 == kNoConverter) return NoConverter(errno, charset);
  iconv_t to_utf8 = iconv_open(utf8.c_str(), charset.c_str());
  if (to_utf8 == kNoConverter) {
    int error = errno;
    iconv_close(from_utf8);
    return NoConverter(error, charset);
  }
  *converter = std::make_unique<IconvConverter>(from_utf8, to_utf8);
  return Status::OK();
}

}  // namespace marlwick
