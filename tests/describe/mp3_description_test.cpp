#include "describe/mp3_description.h"

#include <gtest/gtest.h>

#include "platform/path_rules.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::FakeWindow;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::string Padded(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, '\0');
  return out;
}

std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album,
                  const std::string& year, unsigned char genre) {
  return "TAG" + Padded(title, 30) + Padded(artist, 30) + Padded(album, 30) + Padded(year, 4) +
         Padded("", 30) + std::string(1, static_cast<char>(genre));
}

// An ID3v2.3 tag with ISO-8859-1 text frames.
std::string Id3v2(const std::vector<std::pair<std::string, std::string>>& frames) {
  std::string body;
  for (const auto& [id, text] : frames) {
    uint32_t size = static_cast<uint32_t>(text.size() + 1);
    body += id;
    for (int shift : {24, 16, 8, 0}) body += static_cast<char>((size >> shift) & 0xFF);
    body += std::string("\0\0\0", 3) + text;
  }
  std::string header = "ID3\x03";
  header += std::string(2, '\0');
  uint32_t size = static_cast<uint32_t>(body.size());
  for (int shift : {21, 14, 7, 0}) header += static_cast<char>((size >> shift) & 0x7F);
  return header + body;
}

const std::string kAudio(2000, '\xAA');

class Mp3DescriptionTest : public ::testing::Test {
 protected:
  Mp3DescriptionTest() : cwd_(dir_.path()), context_(Env::Default(), window_) {}

  std::string Describe(const std::string& name, const std::string& bytes) {
    WriteBytes(dir_.Sub(name), bytes);
    return GetID3Info(context_, dir_.Sub(name));
  }

  TempDir dir_;
  ScopedCurrentDir cwd_;
  FakeWindow window_;
  RunContext context_;
};

TEST_F(Mp3DescriptionTest, FullTagGivesTheWholeBlock) {
  std::string tag = Id3v2({{"TIT2", "morning SONG"},
                           {"TPE1", "BLUE sky band"},
                           {"TALB", "first light"},
                           {"TYER", "1999"},
                           {"TCON", "(13)"}});
  EXPECT_EQ(Describe("Morning Song.MP3", tag + kAudio),
            "Blue Sky Band - Morning Song\r\n"
            "morning song.mp3\r\n"
            "\r\n"
            "Song:   Morning Song\r\n"
            "Artist: Blue Sky Band\r\n"
            "Album:  First Light\r\n"
            "Year:   1999\r\n"
            "Genre:  Pop\r\n");
}

TEST_F(Mp3DescriptionTest, RelativeShortPathStillGivesTheLongName) {
  WriteBytes(dir_.Sub("music/Long Song Name.mp3"), kAudio + Id3v1("T", "", "", "", 255));
  std::string alias = ShortNameAlias("Long Song Name.mp3", 0);
  EXPECT_EQ(GetID3Info(context_, "MUSIC\\" + alias), "long song name.mp3\r\n\r\nSong:   T\r\n");
}

TEST_F(Mp3DescriptionTest, Id3v2WinsEvenWhenItLacksWhatId3v1Has) {
  std::string v2 = Id3v2({{"TPE1", "Artist Two"}});
  std::string v1 = Id3v1("Title One", "Artist One", "Album One", "2001", 17);
  EXPECT_EQ(Describe("both.mp3", v2 + kAudio + v1), "both.mp3\r\n\r\nArtist: Artist Two\r\n");
}

TEST_F(Mp3DescriptionTest, Id3v1AloneAndPartialTags) {
  struct Case {
    std::string tag;
    std::string expected;
  } cases[] = {
      {Id3v1("Title Only", "", "", "", 255), "x.mp3\r\n\r\nSong:   Title Only\r\n"},
      {Id3v1("", "", "", "    ", 123), "x.mp3\r\n\r\n"},  // no year of spaces, no unknown genre
      {Id3v1("t", "AC/DC", "o'neil band", "", 0),
       "Ac/dc - T\r\nx.mp3\r\n\r\nSong:   T\r\nArtist: Ac/dc\r\nAlbum:  O'neil Band\r\n"
       "Genre:  Blues\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe("x.mp3", kAudio + c.tag), c.expected);
}

TEST_F(Mp3DescriptionTest, NoTagOrNoFileGivesNothing) {
  EXPECT_EQ(Describe("plain.mp3", kAudio), "");
  EXPECT_EQ(GetID3Info(context_, dir_.Sub("missing.mp3")), "");
  EXPECT_EQ(ReadBytes(dir_.Sub("BRDERROR.LOG")), "");
}

TEST_F(Mp3DescriptionTest, BrokenTagsGiveWhatWasReadAndNoFailure) {
  std::string huge_frame = "ID3\x03" + std::string(2, '\0') + "\x7F\x7F\x7F\x7F" + "TIT2" +
                           "\x7F\xFF\xFF\xFF" + std::string(2, '\0') + "\0Cut short";
  std::string garbage = "ID3\x09\xFF\xFF\xFF\xFF\xFF\xFF" + std::string(300, '\xEE');
  for (const std::string& bytes : {huge_frame, garbage, std::string("ID3"), std::string("TAG")}) {
    std::string text = Describe("broken.mp3", bytes);
    EXPECT_TRUE(text.empty() || text.find("broken.mp3\r\n") != std::string::npos) << text;
  }
}

TEST(ProperCaseTest, WordsStartOnlyAfterWhitespaceOrNul) {
  EXPECT_EQ(ProperCase("hELLO wORLD"), "Hello World");
  EXPECT_EQ(ProperCase("a\tb\nc\vd\fe\rf"), "A\tB\nC\vD\fE\rF");
  EXPECT_EQ(ProperCase(std::string("x\0y", 3)), std::string("X\0Y", 3));
  EXPECT_EQ(ProperCase("rock-n-roll/jazz"), "Rock-n-roll/jazz");
  // Letters beyond ASCII are cased too, and every UTF-8 sequence stays whole.
  EXPECT_EQ(ProperCase("\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\xA9 \xC3\x89t\xC3\xA9");
  EXPECT_EQ(ProperCase("caf\xE9 ol\xC9"), "Caf\xE9 Ol\xC9");  // bytes that are no UTF-8 stay
}

}  // namespace
}  // namespace marlwick
