/*
 * Checks the ID3v2 byte helpers: synchsafe integers, signed big-endian 32-bit values, the removal
 * of zero bytes, and the mapping of version 2.2 three-letter frame names to their version 2.3
 * names.
 */
#include "id3/id3v2_format.h"

#include <gtest/gtest.h>

#include <string>

#include "tag_bytes.h"

namespace marlwick {
namespace {

using id3_test::Bytes;
using namespace std::string_literals;

TEST(Id3v2FormatTest, SynchsafeCarriesSevenBitsPerByte) {
  struct Case {
    std::string bytes;
    uint32_t value;
  };
  for (const Case& c : {Case{Bytes({0, 0, 0x0F, 0x76}), 2038}, Case{Bytes({0, 0, 8, 0}), 1024},
                        Case{Bytes({0, 0, 0x1F, 0x76}), 4086},
                        Case{Bytes({0x7F, 0x7F, 0x7F, 0x7F}), kMaxSynchsafe}}) {
    // Each byte carries 7 bits: 0x0F×128 + 0x76 = 1920 + 118 = 2038, and four 0x7F bytes give the
    // largest value.
    EXPECT_EQ(DecodeSynchsafe(c.bytes), c.value);
    EXPECT_EQ(EncodeSynchsafe(c.value), c.bytes);
    EXPECT_TRUE(IsSynchsafe(c.bytes));
  }
  // Decoding ignores each byte's top bit, so 0x80,0,0x81,0x01 gives 1×128 + 1 = 0x81, while
  // IsSynchsafe rejects any byte that has the top bit set.
  EXPECT_EQ(DecodeSynchsafe(Bytes({0x80, 0, 0x81, 0x01})), 0x81u);
  EXPECT_FALSE(IsSynchsafe(Bytes({0, 0, 0x80, 0})));
}

TEST(Id3v2FormatTest, BigEndianLongIsSignedBothWays) {
  struct Case {
    std::string bytes;
    int32_t value;
  };
  for (const Case& c :
       {Case{Bytes({0, 1, 0x11, 0x71}), 70001}, Case{Bytes({0, 0, 1, 0}), 256},
        Case{Bytes({0xFF, 0xFF, 0xFF, 0xFE}), -2}, Case{Bytes({0x80, 0, 0, 0}), INT32_MIN}}) {
    EXPECT_EQ(ByteSwapLong(c.bytes), c.value);
    EXPECT_EQ(PutBigEndianLong(c.value), c.bytes);
  }
}

TEST(Id3v2FormatTest, StripNullsKeepsEveryOtherByte) {
  EXPECT_EQ(StripNulls("\0Hello\0"s), "Hello");
  EXPECT_EQ(StripNulls(Bytes({1, 0xFF, 0xFE, 'H', 0, 'i', 0})), Bytes({1, 0xFF, 0xFE, 'H', 'i'}));
  EXPECT_EQ(StripNulls("\0\0"s), "");
}

TEST(Id3v2FormatTest, Version2IdentifiersMapToTheirVersion3Names) {
  struct Case {
    const char* v22;
    const char* v23;
  };
  for (const Case& c :
       {Case{"TP1", "TPE1"}, Case{"TT2", "TIT2"}, Case{"TAL", "TALB"}, Case{"COM", "COMM"},
        Case{"TRK", "TRCK"}, Case{"TEN", "TENC"}, Case{"TYE", "TYER"}, Case{"TCO", "TCON"},
        Case{"TP2", ""}, Case{"tt2", ""}}) {
    // Names without a mapping, including lower-case ones, give an empty identifier.
    EXPECT_EQ(MapFrameIdV22(c.v22), c.v23) << c.v22;
  }
}

}  // namespace
}  // namespace marlwick
