/*
 * Tests GetID3Info, which turns an MP3's ID3v2 or ID3v1 tag into a description block with CR LF
 * line ends. The block holds an "Artist - Song" headline when both are known, the file name in
 * lower case, a blank line, then labelled fields. Tags are built by hand here or through the
 * id3_test helpers. They are written into a temporary directory that is also the current directory
 * and read back through a RunContext over the default Env. MARLWICK_CHARSET picks the output
 * character set. The fixture empties it, and the case tables give the resulting bytes as
 * Windows-1252. Two tests drive outside tagging programs and skip when those are absent.
 */
#include "describe/mp3_description.h"

#include <gtest/gtest.h>

#include "id3/tag_bytes.h"
#include "platform/path_rules.h"
#include "support/counting_pump.h"
#include "support/outside_tools.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using id3_test::Bytes;
using id3_test::Tag;
using id3_test::V2Frame;
using id3_test::V3Frame;
using id3_test::V4Frame;
using std::string_literals::operator""s;
using testing_support::CountingPump;
using testing_support::PythonWithMutagen;
using testing_support::ReadBytes;
using testing_support::RunCommand;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Cuts or NUL-pads the text to a fixed field width; for example, "" at width 30 becomes 30 zero
// bytes.
std::string Padded(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, '\0');
  return out;
}

std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album,
                  const std::string& year, unsigned char genre) {
  // The result is 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, with the comment field all zeros.
  // Callers append it after the audio.
  return "TAG" + Padded(title, 30) + Padded(artist, 30) + Padded(album, 30) + Padded(year, 4) +
         Padded("", 30) + std::string(1, static_cast<char>(genre));
}

// An ID3v2.3 tag with ISO-8859-1 text frames.
std::string Id3v2(const std::vector<std::pair<std::string, std::string>>& frames) {
  std::string body;
  for (const auto& [id, text] : frames) {
    // The frame size counts the encoding byte as well as the text, so "1999" gives a size of 5.
    uint32_t size = static_cast<uint32_t>(text.size() + 1);
    body += id;
    for (int shift : {24, 16, 8, 0}) body += static_cast<char>((size >> shift) & 0xFF);
    // Two zero flag bytes, then encoding byte 0 (ISO-8859-1).
    body += std::string("\0\0\0", 3) + text;
  }
  // Version 3, then revision 0 and zero flags, then the body size in four 7-bit bytes. For
  // example, a 200-byte body gives 0, 0, 1, 0x48.
  std::string header = "ID3\x03";
  header += std::string(2, '\0');
  uint32_t size = static_cast<uint32_t>(body.size());
  for (int shift : {21, 14, 7, 0}) header += static_cast<char>((size >> shift) & 0x7F);
  return header + body;
}

// 2000 bytes that contain neither "ID3" nor "TAG". Tests put an ID3v2 tag before them or an ID3v1
// tag after them.
const std::string kAudio(2000, '\xAA');

class Mp3DescriptionTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dir_ exists before cwd_ enters it and pump_ exists
  // before context_ takes it.
  Mp3DescriptionTest() : cwd_(dir_.path()), context_(Env::Default(), pump_) {}

  std::string Describe(const std::string& name, const std::string& bytes) {
    WriteBytes(dir_.Sub(name), bytes);
    return GetID3Info(context_, dir_.Sub(name));
  }

  TempDir dir_;
  ScopedCurrentDir cwd_;
  // Clears the character set for every test, so the expectations do not depend on the caller's
  // environment.
  ScopedEnvVar charset_{"MARLWICK_CHARSET", ""};
  CountingPump pump_;
  RunContext context_;
};

TEST_F(Mp3DescriptionTest, FullTagGivesTheWholeBlock) {
  std::string tag = Id3v2({{"TIT2", "morning SONG"},
                           {"TPE1", "BLUE sky band"},
                           {"TALB", "first light"},
                           {"TYER", "1999"},
                           {"TCON", "(13)"}});
  // The title and names come out in proper case, the file name in lower case, and genre "(13)"
  // appears as Pop.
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

// Asks with a relative path of upper-case directory, backslash and the 8.3 alias that FindFiles
// reported. The description must still name the long file, lower-cased. Genre 255 adds no Genre
// line.
TEST_F(Mp3DescriptionTest, RelativeShortPathStillGivesTheLongName) {
  WriteBytes(dir_.Sub("music/Long Song Name.mp3"), kAudio + Id3v1("T", "", "", "", 255));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(context_.env.FindFiles(dir_.Sub("music/*.mp3"), {}, &entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  std::string alias = entries.front().short_name;
  ASSERT_NE(alias, "Long Song Name.mp3");
  EXPECT_EQ(GetID3Info(context_, "MUSIC\\" + alias), "long song name.mp3\r\n\r\nSong:   T\r\n");
}

TEST_F(Mp3DescriptionTest, Id3v2WinsEvenWhenItLacksWhatId3v1Has) {
  std::string v2 = Id3v2({{"TPE1", "Artist Two"}});
  std::string v1 = Id3v1("Title One", "Artist One", "Album One", "2001", 17);
  // Once an ID3v2 tag is present, nothing is taken from the ID3v1 tag, not even the title it alone
  // holds.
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
  // Cases: a title alone; a year of spaces with genre 123, which give no lines; and "AC/DC"
  // becoming "Ac/dc", since only whitespace starts a word.
  for (const Case& c : cases) EXPECT_EQ(Describe("x.mp3", kAudio + c.tag), c.expected);
}

TEST_F(Mp3DescriptionTest, NoTagOrNoFileGivesNothing) {
  EXPECT_EQ(Describe("plain.mp3", kAudio), "");
  EXPECT_EQ(GetID3Info(context_, dir_.Sub("missing.mp3")), "");
  // A file without a tag and a missing file both give nothing, and neither writes to the error
  // log.
  EXPECT_EQ(ReadBytes(dir_.Sub("BRDERROR.LOG")), "");
}

TEST_F(Mp3DescriptionTest, BrokenTagsGiveWhatWasReadAndNoFailure) {
  // The tag size here is far larger than the file, and the frame size claims more bytes than
  // follow.
  std::string huge_frame = "ID3\x03" + std::string(2, '\0') + "\x7F\x7F\x7F\x7F" + "TIT2" +
                           "\x7F\xFF\xFF\xFF" + std::string(2, '\0') + "\0Cut short";
  // An unknown version byte followed by an all-0xFF size.
  std::string garbage = "ID3\x09\xFF\xFF\xFF\xFF\xFF\xFF" + std::string(300, '\xEE');
  for (const std::string& bytes : {huge_frame, garbage, std::string("ID3"), std::string("TAG")}) {
    std::string text = Describe("broken.mp3", bytes);
    // Whatever each broken input yields must be either empty or a block carrying the file name.
    EXPECT_TRUE(text.empty() || text.find("broken.mp3\r\n") != std::string::npos) << text;
  }
}

// UTF-16 little-endian with its byte-order mark, as taggers on Windows write it.
std::string Utf16(std::u16string_view text) {
  // Encoding byte 1, the FF FE mark, then each code unit low byte first.
  std::string out = Bytes({1, 0xFF, 0xFE});
  for (char16_t unit : text) out += Bytes({unit & 0xFF, unit >> 8});
  return out;
}

TEST_F(Mp3DescriptionTest, FramesAreDecodedByTheirEncodingByte) {
  struct Case {
    const char* name;
    std::string tag;
    // Two cases pin down the conversion. In the version-4 UTF-16BE case, the two units
    // Windows-1252 cannot show become "?" while U+20AC becomes 0x80. In the version-4 UTF-8 case,
    // the NUL-separated values join with "/".
    std::string expected;  // in Windows-1252
  } cases[] = {
      {"UTF-16 of version 3",
       Tag(3, {V3Frame("TIT2", Utf16(u"\u00e9T\u00c9")), V3Frame("TPE1", Utf16(u"BJ\u00d6RK"))}),
       "Bj\xF6rk - \xC9t\xE9\r\nx.mp3\r\n\r\nSong:   \xC9t\xE9\r\nArtist: Bj\xF6rk\r\n"},
      {"UTF-8 of version 4, two artists", Tag(4, {V4Frame("TPE1", "\3ana\0bj\xC3\xB6rk\0"s)}),
       "x.mp3\r\n\r\nArtist: Ana/bj\xF6rk\r\n"},
      {"UTF-16BE of version 4, characters Windows-1252 lacks",
       Tag(4, {V4Frame("TALB", Bytes({2, 0x65, 0xE5, 0x67, 0x2C, 0, ' ', 0x20, 0xAC}))}),
       "x.mp3\r\n\r\nAlbum:  ?? \x80\r\n"},
      {"ISO-8859-1 of version 3", Tag(3, {V3Frame("TIT2", "\0don\x92t\0"s)}),
       "x.mp3\r\n\r\nSong:   Don\x92t\r\n"},
      {"UTF-16 of version 2",
       Tag(2, {V2Frame("TT2", Utf16(u"caf\u00e9")), V2Frame("TYE", id3_test::Latin1("1999"))}),
       "x.mp3\r\n\r\nSong:   Caf\xE9\r\nYear:   1999\r\n"},
      {"unknown encoding byte and broken UTF-16",
       Tag(3, {V3Frame("TIT2", "\x09Hello"s), V3Frame("TPE1", Bytes({1, 'A'}))}),
       "? - ?\r\nx.mp3\r\n\r\nSong:   ?\r\nArtist: ?\r\n"},
      {"line breaks and tabs inside a text", Tag(3, {V3Frame("TIT2", "\0one\r\ntwo\tthree\0"s)}),
       "x.mp3\r\n\r\nSong:   One  Two Three\r\n"},
      {"frame that passes the tag's end",
       Tag(3, {V3Frame("TPE1", Utf16(u"Kept")),
               "TIT2" + id3_test::BigEndian32(500) + Bytes({0, 0, 1, 0xFF, 0xFE})}),
       "x.mp3\r\n\r\nArtist: Kept\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe("x.mp3", c.tag + kAudio), c.expected) << c.name;
}

TEST_F(Mp3DescriptionTest, Id3v1FieldsAreLatin1UpToTheirFirstZero) {
  // Everything after the first zero byte is dropped, and the 0xE9 before it is read as Latin-1.
  std::string title = "caf\xE9\0old"s;
  EXPECT_EQ(Describe("x.mp3", kAudio + Id3v1(title, "", "", "", 255)),
            "x.mp3\r\n\r\nSong:   Caf\xE9\r\n");
}

TEST_F(Mp3DescriptionTest, CharsetSettingNamesTheBoardsText) {
  std::string tag = Tag(3, {V3Frame("TIT2", Utf16(u"\u00e9t\u00e9 \u20ac5 \u2591")),
                            V3Frame("TPE1", Utf16(u"z\u00dcRICH"))});
  struct Case {
    const char* charset;
    std::string expected;
  } cases[] = {
      {"UTF-8",
       "Z\xC3\xBCrich - \xC3\x89t\xC3\xA9 \xE2\x82\xAC"
       "5 \xE2\x96\x91\r\nx.mp3\r\n\r\n"
       "Song:   \xC3\x89t\xC3\xA9 \xE2\x82\xAC"
       "5 \xE2\x96\x91\r\nArtist: Z\xC3\xBCrich\r\n"},
      {"CP437",
       "Z\x81rich - \x90t\x82 ?5 \xB0\r\nx.mp3\r\n\r\nSong:   \x90t\x82 ?5 \xB0\r\n"
       "Artist: Z\x81rich\r\n"},
  };
  for (const Case& c : cases) {
    ScopedEnvVar charset("MARLWICK_CHARSET", c.charset);
    EXPECT_EQ(Describe("x.mp3", tag + kAudio), c.expected) << c.charset;
  }
}

// An unknown character set gives an empty description and a log entry naming both the function and
// the set.
TEST_F(Mp3DescriptionTest, UnknownCharsetIsLoggedAndGivesNothing) {
  ScopedEnvVar charset("MARLWICK_CHARSET", "NO-SUCH-CHARSET-14");
  EXPECT_EQ(Describe("x.mp3", Tag(3, {V3Frame("TIT2", "\0Song"s)}) + kAudio), "");
  std::string log = ReadBytes(dir_.Sub("BRDERROR.LOG"));
  EXPECT_NE(log.find("GetID3Info"), std::string::npos) << log;
  EXPECT_NE(log.find("NO-SUCH-CHARSET-14"), std::string::npos) << log;
}

// Tags written by programs that no one here wrote; each case skips when its program is absent.
TEST_F(Mp3DescriptionTest, TagsOfMutagenAreDecoded) {
  // Gives the interpreter to run when the mutagen module is available, or nothing otherwise.
  std::optional<std::string> python = PythonWithMutagen();
  if (!python) GTEST_SKIP() << "python3-mutagen is not installed";
  struct Case {
    const char* name;
    const char* script;
    std::string expected;
  } cases[] = {
      {"UTF-8, version 4",
       "t.add(m.TIT2(encoding=3, text=[\"\\u00e9t\\u00e9 indien\"]))\n"
       "t.add(m.TPE1(encoding=3, text=[\"ana\", \"BJ\\u00d6RK\"]))\n"
       "t.add(m.TALB(encoding=3, text=[\"\\u65e5\\u672c\"]))\n"
       "t.save(sys.argv[1], v2_version=4)",
       "Ana/bj\xF6rk - \xC9t\xE9 Indien\r\nx.mp3\r\n\r\nSong:   \xC9t\xE9 Indien\r\n"
       "Artist: Ana/bj\xF6rk\r\nAlbum:  ??\r\n"},
      {"UTF-16, version 3",
       "t.add(m.TIT2(encoding=1, text=[\"\\u2018na\\u00efve\\u2019 song\"]))\n"
       "t.add(m.TPE1(encoding=1, text=[\"Z\\u00fcrich\"]))\n"
       "t.add(m.TYER(encoding=1, text=[\"2004\"]))\n"
       "t.save(sys.argv[1], v2_version=3)",
       "Z\xFCrich - \x91na\xEFve\x92 Song\r\nx.mp3\r\n\r\nSong:   \x91na\xEFve\x92 Song\r\n"
       "Artist: Z\xFCrich\r\nYear:   2004\r\n"},
  };
  for (const Case& c : cases) {
    std::string path = dir_.Sub("x.mp3");
    WriteBytes(path, kAudio);
    // Runs the case's script through python -c in single quotes, with the file path as
    // sys.argv[1].
    testing_support::CommandResult written = RunCommand(
        *python + " -c 'import sys, mutagen.id3 as m\nt = m.ID3()\n" + c.script + "' " + path);
    ASSERT_EQ(written.status, 0) << c.name << written.output;
    EXPECT_EQ(GetID3Info(context_, path), c.expected) << c.name;
  }
}

TEST_F(Mp3DescriptionTest, TagsOfTheId3v2ProgramAreLatin1) {
  if (!testing_support::HaveId3v2Program()) GTEST_SKIP() << "id3v2 is not installed";
  std::string path = dir_.Sub("x.mp3");
  WriteBytes(path, kAudio);
  // The program stores the bytes of its arguments as ISO-8859-1 text.
  testing_support::CommandResult written =
      RunCommand("id3v2 -2 -t 'caf\xE9 cr\xC8ME' -a 'BJ\xD6RK' -y 1999 " + path);
  ASSERT_EQ(written.status, 0) << written.output;
  EXPECT_EQ(GetID3Info(context_, path),
            "Bj\xF6rk - Caf\xE9 Cr\xE8me\r\nx.mp3\r\n\r\nSong:   Caf\xE9 Cr\xE8me\r\n"
            "Artist: Bj\xF6rk\r\nYear:   1999\r\n");
}

// ProperCase lower-cases every letter and upper-cases the first letter after whitespace or NUL. A
// hyphen or slash starts no word.
TEST(ProperCaseTest, WordsStartOnlyAfterWhitespaceOrNul) {
  EXPECT_EQ(ProperCase("hELLO wORLD"), "Hello World");
  EXPECT_EQ(ProperCase("a\tb\nc\vd\fe\rf"), "A\tB\nC\vD\fE\rF");
  EXPECT_EQ(ProperCase(std::string("x\0y", 3)), std::string("X\0Y", 3));
  EXPECT_EQ(ProperCase("rock-n-roll/jazz"), "Rock-n-roll/jazz");
  // Letters beyond ASCII are cased too, and every UTF-8 sequence stays whole.
  EXPECT_EQ(ProperCase("\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89"),
            "\xC3\x89t\xC3\xA9 \xC3\x89t\xC3\xA9");
  EXPECT_EQ(ProperCase("caf\xE9 ol\xC9"), "Caf\xE9 Ol\xC9");  // bytes that are no UTF-8 stay
}

}  // namespace
}  // namespace marlwick
