/*
 * Checks the ID3v1 layout: a 128-byte block that starts with an exact upper-case "TAG", followed
 * by 30-byte title, artist and album fields, a 4-byte year, a 28-byte comment, a zero byte, a
 * track byte and a genre byte. Parsing cleans each field, and rendering cuts or pads each field to
 * its width. Rendered tags parse back with their fields trimmed.
 */
#include "id3/id3v1_format.h"

#include <gtest/gtest.h>

#include <string>

namespace marlwick {
namespace {

using namespace std::string_literals;

std::string Padded(std::string text, size_t width, char fill = ' ') {
  text.resize(width, fill);
  return text;
}

// 3 + 3×30 + 4 + 28 + 1 + 1 + 1 = 128 bytes. The artist is NUL-padded and the album has a leading
// space, so the field cleaning runs. The comment's 29th character fills the byte before the track.
std::string TagBytes(const std::string& comment30, char track, char genre) {
  return "TAG" + Padded("Title", 30) + Padded("Artist", 30, '\0') + Padded(" Album", 30) + "1999" +
         comment30.substr(0, 28) + comment30[28] + track + genre;
}

TEST(Id3v1FormatTest, CleanFieldDropsEveryNulThenOuterSpaces) {
  struct Case {
    std::string stored;
    std::string read;
  };
  for (const Case& c :
       {Case{Padded("ABC", 30, '\0'), "ABC"}, Case{Padded("A\0B"s, 30), "AB"},
        Case{"  x y  ", "x y"}, Case{" \0 "s, ""}, Case{"\0 a\0 \0"s, "a"}, Case{"", ""}}) {
    // NULs are removed anywhere in the field before the outer spaces are trimmed, so "A\0B" reads
    // "AB" and " \0 " reads as empty.
    EXPECT_EQ(CleanField(c.stored), c.read);
  }
}

TEST(Id3v1FormatTest, FieldsAreReadAtTheirOffsets) {
  std::string tag = TagBytes(Padded("Comment", 28, '\0') + '\0', 7, 17);
  ASSERT_EQ(tag.size(), kId3v1TagSize);
  std::optional<Id3v1Fields> fields = ParseId3v1Tag(tag);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->title, "Title");
  EXPECT_EQ(fields->artist, "Artist");
  EXPECT_EQ(fields->album, "Album");
  EXPECT_EQ(fields->year, "1999");
  EXPECT_EQ(fields->comment, "Comment");
  EXPECT_EQ(fields->track, 7);
  EXPECT_EQ(fields->genre, 17);
}

TEST(Id3v1FormatTest, ThirtyCharacterCommentGivesItsLastCharacterAsTrack) {
  std::string tag = TagBytes("abcdefghijklmnopqrstuvwxyzABCD", 'D', '\x0c');
  std::optional<Id3v1Fields> fields = ParseId3v1Tag(tag);
  ASSERT_TRUE(fields);
  // The byte before the track is 'C', not zero, yet the comment still stops at 28 characters and
  // the track byte is read as it stands.
  EXPECT_EQ(fields->comment, "abcdefghijklmnopqrstuvwxyzAB");
  EXPECT_EQ(fields->track, 'D');
}

TEST(Id3v1FormatTest, OnlyAnExactUpperCaseMarkerCounts) {
  std::string tag = TagBytes(Padded("", 29), 1, 2);
  EXPECT_TRUE(ParseId3v1Tag(tag));
  EXPECT_FALSE(ParseId3v1Tag("tag" + tag.substr(3)));
  EXPECT_FALSE(ParseId3v1Tag("TAg" + tag.substr(3)));
  EXPECT_FALSE(ParseId3v1Tag(tag.substr(1)));
}

TEST(Id3v1FormatTest, RenderCutsAndPadsEachFieldToItsWidth) {
  Id3v1Fields fields;
  fields.title = "12345678901234567890123456789012345";  // 35 characters
  fields.artist = "Art";
  fields.album = "";
  fields.year = "19999";
  fields.comment = "abcdefghijklmnopqrstuvwxyzABCD";
  fields.track = 9;
  fields.genre = 255;
  // The comment keeps 28 characters, followed by a zero byte, so a 30-character comment loses two;
  // the 5-character year is cut to 4.
  std::string expected = "TAG" + fields.title.substr(0, 30) + Padded("Art", 30) + Padded("", 30) +
                         "1999" + fields.comment.substr(0, 28) + "\0"s + "\x09\xff";
  EXPECT_EQ(RenderId3v1Tag(fields), expected);
}

TEST(Id3v1FormatTest, RenderedTagReadsBackTrimmed) {
  Id3v1Fields fields;
  fields.title = " Song ";
  fields.artist = "Band";
  fields.album = "LP";
  fields.year = "2001";
  fields.comment = "Nice";
  fields.track = 3;
  fields.genre = 147;
  std::optional<Id3v1Fields> back = ParseId3v1Tag(RenderId3v1Tag(fields));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, "Song");
  EXPECT_EQ(back->artist, "Band");
  EXPECT_EQ(back->album, "LP");
  EXPECT_EQ(back->year, "2001");
  EXPECT_EQ(back->comment, "Nice");
  EXPECT_EQ(back->track, 3);
  EXPECT_EQ(back->genre, 147);
}

}  // namespace
}  // namespace marlwick
