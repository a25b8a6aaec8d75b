#include "describe/mp3_description.h"

#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "id3/id3v1.h"
#include "id3/id3v2.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

struct SongValues {
  std::string title, artist, album, year, genre;
};

template <typename Tag>
SongValues ValuesOf(const Tag& tag) {
  return {Trim(tag.Title()), Trim(tag.Artist()), Trim(tag.Album()), Trim(tag.Year()),
          Trim(Tag::GenreName(tag.Genre()))};
}

bool StartsWord(char previous) {
  switch (previous) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\0':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string ProperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view letter = text.substr(i, 1);
    out += i == 0 || StartsWord(text[i - 1]) ? UpperCase(letter) : LowerCase(letter);
  }
  return out;
}

std::string GetID3Info(RunContext& context, const std::string& path) {
  std::string description;
  TrapAndLog(context, "GetID3Info", "modMarlwick", [&] {
    if (!FileExists(context.env, path)) return;
    SongValues values;
    clsMP3ID3v2 v2(context.env);
    try {
      v2.SetMP3File(path);
    } catch (const TagError&) {
      // A tag that failed part-way still counts, with the values read before the failure.
    }
    if (v2.HasID3v2Tag()) {
      values = ValuesOf(v2);
    } else {
      clsMP3ID3v1 v1(context.env);
      try {
        v1.SetMP3File(path);
      } catch (const TagError&) {
        // A file that cannot be read counts as one without a tag.
      }
      if (!v1.HasID3v1Tag()) return;
      values = ValuesOf(v1);
    }

    std::string text;
    if (!values.title.empty() && !values.artist.empty()) {
      text += ProperCase(values.artist) + " - " + ProperCase(values.title) + kCrLf;
    }
    text += LowerCase(GetFileNameFromPath(GetLongPath(context.env, path))) + kCrLf + kCrLf;
    if (!values.title.empty()) text += "Song:   " + ProperCase(values.title) + kCrLf;
    if (!values.artist.empty()) text += "Artist: " + ProperCase(values.artist) + kCrLf;
    if (!values.album.empty()) text += "Album:  " + ProperCase(values.album) + kCrLf;
    if (!values.year.empty()) text += "Year:   " + values.year + kCrLf;
    if (!values.genre.empty()) text += "Genre:  " + values.genre + kCrLf;
    description = text;
  });
  return description;
}

}  // namespace marlwick
