/*
 * Converts between the fixed 128-byte ID3v1.1 layout and Id3v1Fields. ParseId3v1Tag walks the
 * fields in layout order with FieldReader and passes each text field through a FieldText callback,
 * CleanField by default. RenderId3v1Tag writes the marker, then fits each value to its width, then
 * appends the zero byte, the track byte and the genre byte.
 */
#include "id3/id3v1_format.h"

namespace marlwick {
namespace {

class FieldReader {
 public:
  explicit FieldReader(std::string_view tag) : rest_(tag) {}
  // Returns at most width bytes and moves past them; near the end the field comes back shorter
  // instead of failing. ParseId3v1Tag checks for 128 bytes first, so each of its takes gets the
  // full width.
  std::string_view Take(size_t width) {
    std::string_view field = rest_.substr(0, width);
    rest_.remove_prefix(field.size());
    return field;
  }
  uint8_t TakeByte() { return static_cast<uint8_t>(Take(1).front()); }

 private:
  std::string_view rest_;
};

// Cuts longer text and pads shorter text with spaces, so each call adds exactly width bytes; for
// example a year "19991" is written as "1999", and "99" as "99" followed by two spaces.
void AppendField(std::string& out, std::string_view text, size_t width) {
  text = text.substr(0, width);
  out.append(text);
  out.append(width - text.size(), ' ');
}

}  // namespace

std::string CleanField(std::string_view text) {
  std::string cleaned;
  for (char c : text) {
    if (c != '\0') cleaned += c;
  }
  // Only spaces are trimmed, after the NULs are gone: "\0 Song \0" becomes "Song", and a field of
  // NULs and spaces becomes "".
  size_t first = cleaned.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  size_t last = cleaned.find_last_not_of(' ');
  return cleaned.substr(first, last - first + 1);
}

std::optional<Id3v1Fields> ParseId3v1Tag(std::string_view tag, const FieldText& text) {
  if (tag.size() != kId3v1TagSize) return std::nullopt;
  FieldReader reader(tag);
  if (reader.Take(kId3v1Marker.size()) != kId3v1Marker) return std::nullopt;
  Id3v1Fields fields;
  fields.title = text(reader.Take(kId3v1TitleWidth));
  fields.artist = text(reader.Take(kId3v1ArtistWidth));
  fields.album = text(reader.Take(kId3v1AlbumWidth));
  fields.year = text(reader.Take(kId3v1YearWidth));
  fields.comment = text(reader.Take(kId3v1CommentWidth));
  // A 30-byte ID3v1.0 comment has no zero byte here; its last character is read as the
  // track all the same.
  reader.TakeByte();
  fields.track = reader.TakeByte();
  fields.genre = reader.TakeByte();
  return fields;
}

std::string RenderId3v1Tag(const Id3v1Fields& fields) {
  std::string tag(kId3v1Marker);
  AppendField(tag, fields.title, kId3v1TitleWidth);
  AppendField(tag, fields.artist, kId3v1ArtistWidth);
  AppendField(tag, fields.album, kId3v1AlbumWidth);
  AppendField(tag, fields.year, kId3v1YearWidth);
  AppendField(tag, fields.comment, kId3v1CommentWidth);
  tag += '\0';
  tag += static_cast<char>(fields.track);
  tag += static_cast<char>(fields.genre);
  return tag;
}

}  // namespace marlwick
