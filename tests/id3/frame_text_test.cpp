/*
 * Checks DecodeFrameText, which turns an ID3v2 text frame (an encoding byte, then the text) into
 * UTF-8 for a given tag version, and DecodeLatin1Text. The fixture opens a Windows-1252 converter,
 * which both functions use for single-byte text. The table also pins down broken data: bytes that
 * cannot be decoded become "?", a missing UTF-16 mark is tolerated, and an unknown encoding byte
 * gives just "?".
 */
#include "id3/frame_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tag_bytes.h"

namespace marlwick {
namespace {

using id3_test::Bytes;
using std::string_literals::operator""s;

class FrameTextTest : public ::testing::Test {
 protected:
  // Latin-1 bytes go through this Windows-1252 converter, which is why 0x93 and 0x94 in the table
  // come out as curly quotes.
  FrameTextTest() { EXPECT_TRUE(CharsetConverter::Open("WINDOWS-1252", &latin1_).ok()); }
  std::unique_ptr<CharsetConverter> latin1_;
};

TEST_F(FrameTextTest, EachEncodingByteAndBrokenData) {
  struct Case {
    const char* name;
    int version;
    std::string data;
    std::string utf8;
  } cases[] = {
      {"Latin-1", 3, "\0Caf\xE9\0"s, "Caf\xC3\xA9"},
      {"Latin-1 read as Windows-1252", 3, "\0\x93Hi\x94"s, "\xE2\x80\x9CHi\xE2\x80\x9D"},
      {"UTF-16 little-endian mark", 3, Bytes({1, 0xFF, 0xFE, 'H', 0, 0xE9, 0, 0, 0}), "H\xC3\xA9"},
      {"UTF-16 big-endian mark", 3, Bytes({1, 0xFE, 0xFF, 0, 'H', 0x20, 0xAC}), "H\xE2\x82\xAC"},
      {"UTF-16 surrogate pair", 4, Bytes({1, 0xFF, 0xFE, 0x3C, 0xD8, 0xB5, 0xDF}),
       "\xF0\x9F\x8E\xB5"},
      {"UTF-16BE", 4, Bytes({2, 0, 'O', 0, 'k', 0, 0}), "Ok"},
      {"UTF-8", 4, "\3\xC3\x89t\xC3\xA9\0"s, "\xC3\x89t\xC3\xA9"},
      {"UTF-8 with a byte-order mark", 4, "\3\xEF\xBB\xBFOk"s, "Ok"},
      {"empty frame", 3, "", ""},
      {"encoding byte only", 3, "\1"s, ""},
      {"UTF-16 of one byte", 3, Bytes({1, 'H'}), "?"},
      {"odd UTF-16 length", 3, Bytes({1, 0xFF, 0xFE, 'H', 0, 'i'}), "H?"},
      {"stray one-byte terminator after UTF-16", 3, Bytes({1, 0xFF, 0xFE, 'H', 0, 0}), "H"},
      {"lone surrogate", 3, Bytes({1, 0xFF, 0xFE, 0x3C, 0xD8, 'x', 0}), "?x"},
      {"missing mark, little-endian text", 3, Bytes({1, 'H', 0, 'i', 0}), "Hi"},
      {"missing mark, big-endian text", 3, Bytes({1, 0, 'H', 0, 'i'}), "Hi"},
      {"invalid UTF-8", 4, "\3a\xC3(\xFF"s, "a?(?"},
      {"unknown encoding byte", 3, "\4Hello"s, "?"},
      // Before version 4 the text ends at its terminator; version 4 joins the strings.
      {"version 3 ends at the terminator", 3, "\0One\0Two"s, "One"},
      {"version 4 Latin-1 strings", 4, "\0One\0Two\0"s, "One/Two"},
      {"version 4 UTF-16 strings, each with a mark", 4,
       Bytes({1, 0xFF, 0xFE, 'A', 0, 0, 0, 0xFE, 0xFF, 0, 'B', 0, 0}), "A/B"},
      {"version 4 UTF-16 string without its own mark keeps the order", 4,
       Bytes({1, 0xFF, 0xFE, 'A', 0, 0, 0, 'B', 0}), "A/B"},
      {"version 4 empty strings are no values", 4, "\3A\0\0B\0\0\0"s, "A/B"},
      {"version 2 ends at the terminator", 2, Bytes({1, 0xFF, 0xFE, 'A', 0, 0, 0, 'B', 0}), "A"},
  };
  // The version matters only when a frame holds several strings. Below 4, the text stops at the
  // first terminator; from 4 on, the strings are joined with "/" and empty ones are dropped.
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeFrameText(c.data, static_cast<uint8_t>(c.version), *latin1_), c.utf8) << c.name;
  }
}

TEST_F(FrameTextTest, Latin1TextEndsAtItsFirstZeroByte) {
  // The text stops at its first zero byte, so the trailing "old title" is ignored and a field of
  // zeros reads as empty.
  EXPECT_EQ(DecodeLatin1Text("Bj\xF6rk\0old title"s, *latin1_), "Bj\xC3\xB6rk");
  EXPECT_EQ(DecodeLatin1Text(std::string(30, '\0'), *latin1_), "");
}

}  // namespace
}  // namespace marlwick
