/*
 * Tests the text layers the board uses: the UTF-8 reader and writer, `CharsetConverter` in both
 * directions with "?" for what cannot be mapped, `BoardTextUtf8` with the replacement character,
 * the board charset setting, width cuts that respect multibyte characters, and single-character
 * case mapping.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/board_text_utf8.h"
#include "platform/charset_converter.h"
#include "platform/text_encoding.h"
#include "platform/utf8.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::ScopedEnvVar;

// Every character as NextUtf8 reads it, "?" for each byte it refuses.
std::string Reencoded(std::string_view text) {
  std::string out;
  // `NextUtf8` advances `at` itself, on success and on refusal alike; if a refusal left `at` in
  // place, this loop would never end.
  for (size_t at = 0; at < text.size();) {
    if (std::optional<char32_t> c = NextUtf8(text, at)) {
      AppendUtf8(out, *c);
    } else {
      out += '?';
    }
  }
  return out;
}

// Any byte that cannot start or continue a well-formed sequence gives one mark, so a bad
// three-byte run gives three marks. A cut-short lead followed by 'z' still lets 'z' through.
TEST(Utf8Test, WellFormedSequencesPassAndEveryBadByteIsOneMark) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5",
       "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
      {"stray continuation", "a\x80z", "a?z"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three bytes", "\xE0\x80\xAF", "???"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"cut short before a letter", "\xE2\x82z", "??z"},
      {"cut short at the end", "\xF0\x9F\x8E", "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(Reencoded(c.text), c.expected) << c.name;
}

// Anything the charset lacks becomes one "?" per character, not per byte: the three-byte and
// four-byte sequences each give a single mark.
TEST(CharsetConverterTest, WritesUtf8InTheCharsetWithMarksForWhatItLacks) {
  struct Case {
    std::string charset;
    std::string utf8;
    std::string expected;
  } cases[] = {
      // é, euro sign, right quote, a CJK character, a note beyond the BMP
      {"WINDOWS-1252", "\xC3\xA9\xE2\x82\xAC\xE2\x80\x99\xE6\x97\xA5\xF0\x9F\x8E\xB5",
       "\xE9\x80\x92??"},
      {"CP437", "\xC3\xA9\xE2\x96\x91\xE2\x82\xAC", "\x82\xB0?"},  // é, light shade, euro
      {"UTF-8", "\xC3\xA9\xF0\x9F\x8E\xB5", "\xC3\xA9\xF0\x9F\x8E\xB5"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CharsetConverter> converter;
    ASSERT_TRUE(CharsetConverter::Open(c.charset, &converter).ok()) << c.charset;
    // The ASCII text around each sample checks that conversion carries on normally after a mark.
    EXPECT_EQ(converter->FromUtf8("Abc " + c.utf8 + " z"), "Abc " + c.expected + " z") << c.charset;
  }
}

TEST(CharsetConverterTest, ReadsTheCharsetWithMarksForBytesThatAreNoCharacter) {
  std::unique_ptr<CharsetConverter> converter;
  ASSERT_TRUE(CharsetConverter::Open(std::string(kWindows1252), &converter).ok());
  // 0x81 is unassigned in Windows-1252.
  EXPECT_EQ(converter->ToUtf8("caf\xE9 \x92x\x92 \x81!"),
            "caf\xC3\xA9 \xE2\x80\x99x\xE2\x80\x99 ?!");
  ASSERT_TRUE(CharsetConverter::Open("UTF-8", &converter).ok());
  // Read as UTF-8, a cut-short sequence gives one "?" for the whole fragment, not one per byte as
  // `Reencoded` does.
  EXPECT_EQ(converter->ToUtf8("a\xC3z\xE2\x82"), "a?z?");
}

// Unlike the converter, the output uses `kReplacementCharacter` and is well-formed whatever the
// charset. An unknown charset still yields text, with its non-ASCII byte replaced.
TEST(BoardTextUtf8Test, AlwaysGivesWellFormedUtf8WithReplacementCharacters) {
  const std::string fffd(kReplacementCharacter);
  struct Case {
    const char* charset;
    std::string board_text;
    std::string utf8;
  } cases[] = {
      {"", "caf\xE9 \x81!", "caf\xC3\xA9 " + fffd + "!"},  // 0x81 is unassigned in Windows-1252
      {"CP437", "\x82t\xE9", "\xC3\xA9t\xCE\x98"},
      {"UTF-8", "a\xC3z\xE2\x82", "a" + fffd + "z" + fffd},
      {"UTF-8", "\xC3\xA9\xED\xA0\x80", "\xC3\xA9" + fffd + fffd + fffd},  // a surrogate
      {"NO-SUCH-CHARSET-14", "ok \xE9", "ok " + fffd},
  };
  for (const Case& c : cases) {
    ScopedEnvVar charset("MARLWICK_CHARSET", c.charset);
    EXPECT_EQ(BoardTextUtf8().Convert(c.board_text), c.utf8) << c.charset;
  }
}

TEST(CharsetConverterTest, UnknownCharsetIsRefused) {
  std::unique_ptr<CharsetConverter> converter;
  Status status = CharsetConverter::Open("NO-SUCH-CHARSET-14", &converter);
  EXPECT_FALSE(status.ok());
  // The error message names the charset that was refused.
  EXPECT_NE(status.message().find("NO-SUCH-CHARSET-14"), std::string::npos) << status.message();
}

TEST(CharsetConverterTest, BoardCharsetComesFromTheSettingElseWindows1252) {
  {
    ScopedEnvVar unset("MARLWICK_CHARSET", "");
    EXPECT_EQ(BoardCharset(), kWindows1252);
  }
  ScopedEnvVar set("MARLWICK_CHARSET", "CP437");
  EXPECT_EQ(BoardCharset(), "CP437");
}

// `CharacterCut` returns how many bytes fit in `width` without ending inside a character. A
// three-byte UTF-8 character in width 2 cuts at 0. In the Shift_JIS text, width 2 cuts at 1
// because the two-byte character would otherwise split, and width 3 takes all 3 bytes.
TEST(CharacterCutTest, NeverSplitsACharacterOfTheBoardsCharset) {
  struct Case {
    const char* charset;
    std::string text;
    size_t width;
    size_t cut;
  } cases[] = {
      {"CP437", "caf\x82s", 4, 4},  // one byte, one character
      {"UTF-8", "\xE2\x82\xAC", 2, 0},
      {"SHIFT_JIS",
       "a\x95\x5C"
       "b",
       2, 1},  // the second byte of this character is "\"
      {"SHIFT_JIS",
       "a\x95\x5C"
       "b",
       3, 3},
  };
  for (const Case& c : cases) {
    ScopedEnvVar charset("MARLWICK_CHARSET", c.charset);
    EXPECT_EQ(CharacterCut(c.text, c.width), c.cut) << c.charset << " " << c.width;
  }
}

// Only a letter with a single-character counterpart changes case; sharp s and digits come back
// unchanged.
TEST(CaseCharacterTest, UnicodeLettersChangeOthersDoNot) {
  EXPECT_EQ(UpperCaseCharacter(U'\u00E9'), U'\u00C9');
  EXPECT_EQ(LowerCaseCharacter(U'\u00D6'), U'\u00F6');
  EXPECT_EQ(UpperCaseCharacter(U'\u03B1'), U'\u0391');  // Greek alpha
  EXPECT_EQ(UpperCaseCharacter(U'\u00DF'), U'\u00DF');  // sharp s has no one-character capital
  EXPECT_EQ(UpperCaseCharacter(U'7'), U'7');
}

}  // namespace
}  // namespace marlwick
