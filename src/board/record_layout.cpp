/*
 * Reads and writes single fields of a record's byte image by offset and width, and grows a short
 * image before a write so that the field fits.
 */
#include "board/record_layout.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace marlwick {

std::string GetTextField(std::string_view image, const FieldSpec& field) {
  std::string_view raw =
      field.offset < image.size() ? image.substr(field.offset, field.width) : std::string_view();
  size_t first = raw.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  size_t last = raw.find_last_not_of(' ');
  return std::string(raw.substr(first, last - first + 1));
}

void SetTextField(std::string& image, const FieldSpec& field, std::string_view value) {
  if (image.size() < field.offset + field.width) image.resize(field.offset + field.width, ' ');
  // CharacterCut gives how many bytes of `value` fit the width; the rest of the field is filled
  // with spaces.
  size_t kept = CharacterCut(value, field.width);
  auto start = image.begin() + static_cast<std::ptrdiff_t>(field.offset);
  std::copy_n(value.begin(), kept, start);
  std::fill(start + static_cast<std::ptrdiff_t>(kept),
            start + static_cast<std::ptrdiff_t>(field.width), ' ');
}

int32_t GetIntField(std::string_view image, const FieldSpec& field) {
  uint32_t value = 0;
  for (size_t i = 0; i < field.width; ++i) {
    size_t at = field.offset + i;
    uint32_t byte = at < image.size() ? static_cast<unsigned char>(image[at]) : 0;
    // Little-endian: byte i lands at bit 8·i, so bytes 34 12 read as 0x1234.
    value |= byte << (8 * i);
  }
  // A 2-byte field is sign-extended: bytes FE FF give 0xFFFE, read as -2.
  if (field.width == 2) return static_cast<int16_t>(value & 0xFFFF);
  return static_cast<int32_t>(value);
}

void SetIntField(std::string& image, const FieldSpec& field, int32_t value) {
  // New bytes are zero, so a number written past the image's end leaves no stray spaces in it.
  if (image.size() < field.offset + field.width) image.resize(field.offset + field.width, '\0');
  uint32_t bits = static_cast<uint32_t>(value);
  for (size_t i = 0; i < field.width; ++i) {
    image[field.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
}

}  // namespace marlwick
