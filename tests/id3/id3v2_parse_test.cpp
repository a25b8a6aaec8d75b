/*
 * Checks the ID3v2 reading steps: the block-wise search for the "ID3" marker, the header fields,
 * the frame walk that differs by version, and the TCON genre rule. Find and Parse adapt the
 * callback interfaces to strings held in memory, and Parse strips the zero bytes from each frame's
 * data before comparing.
 */
#include "id3/id3v2_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "id3/id3v2_format.h"
#include "tag_bytes.h"

namespace marlwick {
namespace {

using namespace std::string_literals;
using id3_test::Bytes;
using id3_test::Latin1;
using id3_test::V2Frame;
using id3_test::V3Frame;
using id3_test::V4Frame;

uint64_t Find(const std::string& data, std::vector<std::pair<uint64_t, size_t>>* reads = nullptr) {
  return FindTagHeader(data.size(), [&](uint64_t offset, size_t n) {
    if (reads) reads->emplace_back(offset, n);
    return data.substr(offset, n);
  });
}

std::string Plain(size_t n) { return std::string(n, 'x'); }

TEST(Id3v2SearchTest, FindsTheFirstIdThreeOrGivesUpAtAudio) {
  struct Case {
    const char* name;
    std::string data;
    uint64_t position;
  };
  std::string audio_block = "\xFF\xFB" + Plain(4094);
  for (const Case& c : {
           // The result is the marker's offset plus 4, and 0 when nothing is found. Only an FF FB
           // sync ends the search, and only after its block has been searched, so a marker in that
           // same block is still found.
           Case{"empty file", "", 0},
           Case{"tag at the start", "ID3\x03", 4},
           Case{"across the first block boundary", Plain(4094) + "ID3" + Plain(100), 4098},
           Case{"audio marker ends the search", audio_block + "ID3", 0},
           Case{"marker and tag in one block",
                "\xFF\xFB"
                "ID3",
                6},
           Case{"other sync patterns do not stop", "\xFF\xFA" + Plain(9000) + "ID3", 9006},
           Case{"last block of 4097 bytes", Plain(4094) + "ID3", 4098},
           Case{"no tag at all", Plain(10000), 0},
       }) {
    EXPECT_EQ(Find(c.data), c.position) << c.name;
  }
}

TEST(Id3v2SearchTest, ReadsOverlappingBlocksOf4096Bytes) {
  std::vector<std::pair<uint64_t, size_t>> reads;
  Find(Plain(10000), &reads);
  // Blocks overlap by 3 bytes (4096 − 4093), so a marker split across a boundary is still seen;
  // the last read covers the 1814 bytes from 8186 to 10000.
  std::vector<std::pair<uint64_t, size_t>> expected = {{0, 4096}, {4093, 4096}, {8186, 1814}};
  EXPECT_EQ(reads, expected);

  reads.clear();
  Find("\xFF\xFB" + Plain(100000), &reads);
  EXPECT_EQ(reads.size(), 1u);
}

TEST(Id3v2HeaderTest, ReadsVersionAndSynchsafeSize) {
  TagHeader header = ParseTagHeader(Bytes({3, 0, 0x40, 0, 0, 8, 0}));
  EXPECT_EQ(header.version, 3);
  EXPECT_EQ(header.flags, 0x40);
  EXPECT_EQ(header.size, 1024u);
  EXPECT_TRUE(header.IsWellFormed());

  // A version above 4 has no readable frames, and a size byte with its top bit set makes the
  // header ill-formed.
  EXPECT_FALSE(ParseTagHeader(Bytes({5, 0, 0, 0, 0, 8, 0})).HasReadableFrames());
  EXPECT_FALSE(ParseTagHeader(Bytes({3, 0, 0, 0, 0, 0x88, 0})).IsWellFormed());
  EXPECT_EQ(ParseTagHeader(Bytes({4})).size, 0u);  // cut short by the end of the file
}

using Frames = std::vector<std::pair<std::string, std::string>>;

Frames Parse(uint8_t version, uint32_t tag_size, const std::string& bytes,
             bool* complete = nullptr) {
  Frames frames;
  bool ok = ParseFrames(version, tag_size, bytes, [&](std::string id, std::string_view data) {
    frames.emplace_back(std::move(id), StripNulls(data));
  });
  if (complete) *complete = ok;
  return frames;
}

TEST(Id3v2FramesTest, FrameSizesFollowTheTagVersion) {
  std::string data = Bytes({0, 0, 1, 0});
  std::string v3 = "TIT2" + data + Bytes({0, 0}) + std::string(256, 'a');
  EXPECT_EQ(Parse(3, 1000, v3), (Frames{{"TIT2", std::string(256, 'a')}}));
  std::string v4 = "TIT2" + data + Bytes({0, 0}) + std::string(256, 'a');
  // In version 4 the same size bytes are synchsafe, 1×128 = 128, where version 3 reads 256.
  EXPECT_EQ(Parse(4, 1000, v4), (Frames{{"TIT2", std::string(128, 'a')}}));
  // The 128 bytes after a version 4 frame are read as the next header: "aaaa".
}

TEST(Id3v2FramesTest, StopsAtPaddingAtTheSizeBoundAndAtTheAreaEnd) {
  std::string a = V3Frame("TIT2", Latin1("A"));  // 12 bytes
  std::string b = V3Frame("TPE1", Latin1("B"));
  struct Case {
    const char* name;
    uint32_t tag_size;
    std::string bytes;
    Frames frames;
  };
  for (const Case& c : {
           // A zero byte where an identifier should be is padding and ends the walk. The tag size
           // bounds how far frames may reach, so a size of 23 cuts off the second 12-byte frame.
           Case{"padding", 100, a + std::string(10, '\0') + b, {{"TIT2", "A"}}},
           Case{"exact fit", 24, a + b, {{"TIT2", "A"}, {"TPE1", "B"}}},
           Case{"second frame one byte too long", 23, a + b, {{"TIT2", "A"}}},
           Case{"too long frame hides the later ones",
                100,
                a + "TALB" + id3_test::BigEndian32(200) + Bytes({0, 0}) + b,
                {{"TIT2", "A"}}},
           Case{"frame of size 0", 100, V3Frame("TCON", "") + a, {{"TCON", ""}, {"TIT2", "A"}}},
           Case{"area ends after the first frame", 12, a + b, {{"TIT2", "A"}}},
           Case{"file ends inside the data", 100, a.substr(0, 11), {{"TIT2", ""}}},
       }) {
    // A frame whose data runs past the end of the bytes is still reported with what is there; 11
    // bytes stop before the text, so its data is empty.
    EXPECT_EQ(Parse(3, c.tag_size, c.bytes), c.frames) << c.name;
  }
}

TEST(Id3v2FramesTest, NegativeVersion3SizeFailsAfterTheFramesBeforeIt) {
  bool complete = true;
  std::string bytes =
      V3Frame("TIT2", Latin1("A")) + "TPE1" + Bytes({0xFF, 0xFF, 0xFF, 0xF0, 0, 0}) + "zz";
  // The second frame's size reads as a negative signed number. The frame before it is still
  // delivered, but ParseFrames reports the walk as incomplete.
  EXPECT_EQ(Parse(3, 100, bytes, &complete), (Frames{{"TIT2", "A"}}));
  EXPECT_FALSE(complete);
}

TEST(Id3v2FramesTest, Version2FramesAreMapped) {
  std::string bytes = V2Frame("TT2", Latin1("x")) + V2Frame("TP2", Latin1("y"));
  // TP2 has no version 2.3 name and arrives with an empty identifier; an identifier of zero bytes
  // is padding, so nothing is read.
  EXPECT_EQ(Parse(2, 100, bytes), (Frames{{"TIT2", "x"}, {"", "y"}}));
  EXPECT_EQ(Parse(2, 100, Bytes({0, 0, 0, 0, 0, 5}) + "abcde"), Frames{});
}

TEST(Id3v2FramesTest, Version4FramesUseSynchsafeSizes) {
  std::string text(200, 't');
  EXPECT_EQ(Parse(4, 1000, V4Frame("TIT2", Latin1(text)) + V4Frame("TDRC", Latin1("2001"))),
            (Frames{{"TIT2", text}, {"TDRC", "2001"}}));
}

TEST(Id3v2TconTest, GenreRule) {
  struct Case {
    std::string text;
    std::optional<uint8_t> genre;
    std::string other;
  };
  for (const Case& c : {
           // A number from 0 to 255 in parentheses, with spaces allowed, gives the genre. Text of
           // more than one character after the closing parenthesis becomes the other name;
           // otherwise the table's name is used, which is empty for 255. Any other text is kept
           // whole, with no genre.
           Case{"(17)", 17, "Rock"},
           Case{"(17)X", 17, "Rock"},
           Case{"(17)Rocky", 17, "Rocky"},
           Case{"( 9 )", 9, "Metal"},
           Case{"Rock", std::nullopt, "Rock"},
           Case{"(300)", std::nullopt, "(300)"},
           Case{"(abc)", std::nullopt, "(abc)"},
           Case{"()", std::nullopt, "()"},
           Case{")(", std::nullopt, ")("},
           Case{"(-1)", std::nullopt, "(-1)"},
           Case{"(99999999999)", std::nullopt, "(99999999999)"},
           Case{"(255)", 255, ""},
           Case{"", std::nullopt, ""},
       }) {
    TconGenre tcon = ParseTcon(c.text);
    EXPECT_EQ(tcon.genre, c.genre) << c.text;
    EXPECT_EQ(tcon.other_genre_name, c.other) << c.text;
  }
}

}  // namespace
}  // namespace marlwick
