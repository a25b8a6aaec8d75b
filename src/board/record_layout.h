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

// One record of a kind described by `Layout` (a struct with kRecordSize and the field table
// kFields), kept as its whole byte image. Fields are read and written through the layout's
// FieldSpec constants, e.g. record.Text(FileRecordLayout::kFileName).
template <typename Layout>
class BoardRecord {
 public:
  using RecordLayout = Layout;
  static constexpr size_t kSize = Layout::kRecordSize;

  // A blank record: text fields all spaces, numbers and byte runs zero.
  BoardRecord() : image_(kSize, '\0') {
    for (const FieldSpec& field : Layout::kFields) {
      if (field.kind == FieldKind::kText)
        image_.replace(field.offset, field.width, field.width, ' ');
    }
  }

  // The record as stored. A short image (the last record of a cut file) is completed with
  // spaces; bytes beyond the record size are ignored.
  static BoardRecord FromBytes(std::string_view bytes) {
    BoardRecord record;
    record.image_.assign(bytes.substr(0, kSize));
    record.image_.resize(kSize, ' ');
    return record;
  }

  const std::string& bytes() const { return image_; }

  std::string Text(const FieldSpec& field) const { return GetTextField(image_, field); }
  void SetText(const FieldSpec& field, std::string_view value) {
    SetTextField(image_, field, value);
  }
  int32_t Int(const FieldSpec& field) const { return GetIntField(image_, field); }
  void SetInt(const FieldSpec& field, int32_t value) { SetIntField(image_, field, value); }

  bool operator==(const BoardRecord&) const = default;

 private:
  std::string image_;
};

}  // namespace marlwick
