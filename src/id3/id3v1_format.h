#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marlwick {

// ID3v1.1: the last 128 bytes of the file.
inline constexpr size_t kId3v1TagSize = 128;
inline constexpr std::string_view kId3v1Marker = "TAG";
inline constexpr size_t kId3v1TitleWidth = 30;
inline constexpr size_t kId3v1ArtistWidth = 30;
inline constexpr size_t kId3v1AlbumWidth = 30;
inline constexpr size_t kId3v1YearWidth = 4;
inline constexpr size_t kId3v1CommentWidth = 28;
static_assert(kId3v1Marker.size() + kId3v1TitleWidth + kId3v1ArtistWidth + kId3v1AlbumWidth +
                  kId3v1YearWidth + kId3v1CommentWidth + 3 ==
              kId3v1TagSize);

struct Id3v1Fields {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string comment;
  uint8_t track = 0;
  uint8_t genre = 0;
};

// Removes every NUL, wherever it stands, then the spaces at both ends.
std::string CleanField(std::string_view text);

// How the bytes of a text field become its text.
using FieldText = std::function<std::string(std::string_view bytes)>;

// Reads the fields of a 128-byte tag, each text through `text`; nothing when the marker is
// not exactly "TAG".
std::optional<Id3v1Fields> ParseId3v1Tag(std::string_view tag, const FieldText& text = CleanField);

// The 128 bytes of a tag holding `fields`, always in the form with a track byte.
std::string RenderId3v1Tag(const Id3v1Fields& fields);

}  // namespace marlwick
