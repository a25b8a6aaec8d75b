#include "describe/mp3_description.h"

#include <memory>
#include <optional>
#include <vector>

#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "id3/frame_text.h"
#include "id3/id3v1.h"
#include "id3/id3v2.h"
#include "id3/id3v2_format.h"
#include "platform/charset_converter.h"
#include "platform/text_encoding.h"
#include "platform/utf8.h"

namespace marlwick {
namespace {

// The song's texts decoded to UTF-8, spaces trimmed; the genre name is the table's own.
struct SongValues {
  std::string title, artist, album, year, genre;
};

// A tag's text as a description line can hold it: a control character (a line break in a
// title, say) would break the description's lines, so it becomes a space. Bytes below 32
// never occur inside a UTF-8 sequence.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  return Trim(text);
}

// The tag classes' properties keep the stored bytes less their zeros, encoding bytes and
// byte-order marks included; a description decodes the frames' data itself.
std::string FrameText(const clsMP3ID3v2& tag, std::string_view id, CharsetConverter& latin1) {
  const std::vector<std::string>& data = tag.FrameData(std::string(id));
  // A later frame of the same identifier replaces the earlier one, as in the properties.
  return data.empty() ? "" : OneLine(DecodeFrameText(data.back(), tag.TagVersion(), latin1));
}

SongValues ValuesOf(const clsMP3ID3v2& tag, CharsetConverter& latin1) {
  return {FrameText(tag, kTitleFrame, latin1), FrameText(tag, kArtistFrame, latin1),
          FrameText(tag, kAlbumFrame, latin1), FrameText(tag, kYearFrame, latin1),
          Trim(clsMP3ID3v2::GenreName(tag.Genre()))};
}

SongValues ValuesOf(const clsMP3ID3v1& tag, CharsetConverter& latin1) {
  std::optional<Id3v1Fields> fields = ParseId3v1Tag(tag.TagData(), [&](std::string_view bytes) {
    return OneLine(DecodeLatin1Text(bytes, latin1));
  });
  if (!fields) return {};
  return {fields->title, fields->artist, fields->album, fields->year,
          Trim(clsMP3ID3v1::GenreName(tag.Genre()))};
}

std::unique_ptr<CharsetConverter> OpenConverter(const std::string& charset) {
  std::unique_ptr<CharsetConverter> converter;
  ThrowIfFailed(CharsetConverter::Open(charset, &converter));
  return converter;
}

bool StartsWord(char32_t previous) {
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
  bool word_start = true;
  for (size_t at = 0; at < text.size();) {
    size_t start = at;
    std::optional<char32_t> c = NextUtf8(text, at);
    if (!c) {
      out.append(text.substr(start, at - start));
      word_start = false;
      continue;
    }
    AppendUtf8(out, word_start ? UpperCaseCharacter(*c) : LowerCaseCharacter(*c));
    word_start = StartsWord(*c);
  }
  return out;
}

std::string GetID3Info(RunContext& context, const std::string& path) {
  std::string description;
  TrapAndLog(context, "GetID3Info", "modMarlwick", [&] {
    if (!FileExists(context.env, path)) return;
    // Texts marked ISO-8859-1 are read as Windows-1252, its superset: taggers on Windows put
    // their quotes and dashes in the range where ISO-8859-1 has only control characters.
    std::unique_ptr<CharsetConverter> latin1 = OpenConverter(std::string(kWindows1252));
    std::unique_ptr<CharsetConverter> board = OpenConverter(BoardCharset());
    SongValues values;
    clsMP3ID3v2 v2(context.env);
    try {
      v2.SetMP3File(path);
    } catch (const TagError&) {
      // A tag that failed part-way still counts, with the values read before the failure.
    }
    if (v2.HasID3v2Tag()) {
      values = ValuesOf(v2, *latin1);
    } else {
      clsMP3ID3v1 v1(context.env);
      try {
        v1.SetMP3File(path);
      } catch (const TagError&) {
        // A file that cannot be read counts as one without a tag.
      }
      if (!v1.HasID3v1Tag()) return;
      values = ValuesOf(v1, *latin1);
    }

    // Case is changed while the text is still Unicode, so that no byte of the board's
    // charset is taken for a letter and no multi-byte character is split.
    std::string title = board->FromUtf8(ProperCase(values.title));
    std::string artist = board->FromUtf8(ProperCase(values.artist));
    std::string album = board->FromUtf8(ProperCase(values.album));
    std::string year = board->FromUtf8(values.year);

    std::string text;
    if (!values.title.empty() && !values.artist.empty()) {
      text += artist + " - " + title + kCrLf;
    }
    std::string long_path = GetLongPath(context.env, path);
    text += LowerCase(GetFileNameFromPath(long_path.empty() ? path : long_path)) + kCrLf + kCrLf;
    if (!values.title.empty()) text += "Song:   " + title + kCrLf;
    if (!values.artist.empty()) text += "Artist: " + artist + kCrLf;
    if (!values.album.empty()) text += "Album:  " + album + kCrLf;
    if (!values.year.empty()) text += "Year:   " + year + kCrLf;
    if (!values.genre.empty()) text += "Genre:  " + values.genre + kCrLf;
    description = text;
  });
  return description;
}

}  // namespace marlwick
