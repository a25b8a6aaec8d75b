#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marlwick {

// Board records are fixed-length byte images: 8-bit text fields left-justified and padded
// with spaces, little-endian signed integers, no padding between fields. Each record kind
// describes its fields once as a table of these; every reader and writer goes through it,
// and a record keeps its whole image so that bytes of unknown meaning survive a round trip.
enum class FieldKind { kText, kInt16, kInt32, kBytes };

struct FieldSpec {
  std::string_view name;
  size_t offset;
  size_t width;
  FieldKind kind;
};

// True when the fields follow each other without gap or overlap and fill `record_size`.
template <size_t N>
constexpr bool FieldsTile(const std::array<FieldSpec, N>& fields, size_t record_size) {
  size_t next = 0;
  for (const FieldSpec& field : fields) {
    if (field.offset != next) return false;
    if (field.kind == FieldKind::kInt16 && field.width != 2) return false;
    if (field.kind == FieldKind::kInt32 && field.width != 4) return false;
    next += field.width;
  }
  return next == record_size;
}

// The field's text with leading and trailing spaces removed. `image` may be shorter than the
// record; missing bytes read as spaces.
std::string GetTextField(std::string_view image, const FieldSpec& field);
// Writes text left-justified, padded with spaces, cut to the width (never inside a
// character).
void SetTextField(std::string& image, const FieldSpec& field, std::string_view value);
// Missing bytes read as zero.
int32_t GetIntField(std::string_view image, const FieldSpec& field);
void SetIntField(std::string& image, const FieldSpec& field, int32_t value);

}  // namespace marlwick
