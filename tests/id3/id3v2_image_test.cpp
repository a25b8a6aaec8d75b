/*
 * Checks how a frame store becomes the tag image that is written: the size of the reserved area,
 * the order and layout of the frames, and which frames are refused or skipped.
 */
#include "id3/id3v2_image.h"

#include <gtest/gtest.h>

#include <string>

#include "tag_bytes.h"

namespace marlwick {
namespace {

using namespace std::string_literals;
using id3_test::Bytes;

TEST(Id3v2ImageTest, AreaIsTheNextMultipleOf2048AboveTheImage) {
  struct Case {
    uint64_t image;
    uint64_t area;
  };
  for (const Case& c : {Case{14, 2048}, Case{29, 2048}, Case{2047, 2048}, Case{2048, 4096},
                        Case{2500, 4096}, Case{4096, 6144}}) {
    // The area is always larger than the image, so an image of exactly 2048 bytes needs 4096.
    EXPECT_EQ(TagAreaSize(c.image), c.area) << c.image;
  }
}

TEST(Id3v2ImageTest, FramesAreWrittenInListOrderWithAZeroEncodingByte) {
  FrameStore frames;
  frames.AddTag("TXXX", "a");
  frames.AddTag("TIT2", "");
  frames.AddTag("TXXX", "b");
  frames.AddTag("XID3", "never");
  frames.AddTag("TALBUM", "cut");
  std::string image;
  std::string problem;
  ASSERT_TRUE(BuildTagImage(frames, &image, &problem));
  SetTagSize(image, 2038);
  // Frames come out in store order, with both TXXX tags together. XID3 is skipped and TALBUM is
  // cut to four characters. Each frame has a 4-byte size that counts the zero encoding byte, then
  // two flag bytes, the encoding byte and the text.
  EXPECT_EQ(image, "ID3" + Bytes({3, 0, 0, 0, 0, 0x0F, 0x76}) + "TXXX" +
                       Bytes({0, 0, 0, 2, 0, 0, 0}) + "a" + "TXXX" + Bytes({0, 0, 0, 2, 0, 0, 0}) +
                       "b" + "TIT2" + Bytes({0, 0, 0, 1, 0, 0, 0}) + "TALB" +
                       Bytes({0, 0, 0, 4, 0, 0, 0}) + "cut" + Bytes({0, 0, 0, 0}));
}

TEST(Id3v2ImageTest, LongTextGetsAPlainBigEndianSize) {
  FrameStore frames;
  frames.AddTag("TIT2", std::string(70000, 'x'));
  std::string image;
  std::string problem;
  ASSERT_TRUE(BuildTagImage(frames, &image, &problem));
  // 70001 is the text plus its encoding byte. It is written at offset 14 as a plain big-endian
  // number, not as a synchsafe one.
  EXPECT_EQ(image.substr(14, 4), Bytes({0x00, 0x01, 0x11, 0x71}));
  EXPECT_EQ(image.size(), 10u + 10 + 70001 + 4);
}

TEST(Id3v2ImageTest, RefusesWhatCannotBeWritten) {
  struct Case {
    const char* name;
    std::string id;
    size_t text_size;
  };
  for (const Case& c : {Case{"empty identifier", "", 1}, Case{"three characters", "TT2", 1},
                        Case{"larger than a tag size can say", "TIT2", size_t{1} << 28}}) {
    FrameStore frames;
    frames.AddTag("TPE1", "fine");
    frames.AddTag(c.id, std::string(c.text_size, 'x'));
    std::string image;
    std::string problem;
    EXPECT_FALSE(BuildTagImage(frames, &image, &problem)) << c.name;
    EXPECT_FALSE(problem.empty()) << c.name;
  }
  // Skipped identifiers are not looked at.
  FrameStore frames;
  frames.AddTag("ID3", "x");
  std::string image;
  std::string problem;
  EXPECT_TRUE(BuildTagImage(frames, &image, &problem));
}

}  // namespace
}  // namespace marlwick
