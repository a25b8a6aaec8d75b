/*
 * Checks the string helpers for splitting, padding, replacing, counting, trimming line ends and
 * word wrapping. Each test feeds literal inputs and compares exact outputs, one case per row or
 * call. Some cases also check edge cases such as empty delimiters, negative widths, limits and
 * start positions, and replacements that would never end.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace marlwick {
namespace {

std::vector<std::string> Split(const std::string& delimiter, const std::string& source,
                               int32_t limit = 0, int32_t min_count = 0) {
  // Seeding with "stale" proves SplitString clears its output before filling it.
  std::vector<std::string> parts = {"stale"};
  SplitString(delimiter, source, parts, limit, min_count);
  return parts;
}

using Parts = std::vector<std::string>;

TEST(SplitStringTest, Cases) {
  // A text that begins with the delimiter gives an empty first part.
  EXPECT_EQ(Split(" /", " /Q /ID=0"), (Parts{"", "Q", "ID=0"}));
  // A limit of 2 leaves the rest, further delimiters included, in the last part; min_count pads
  // the result with empty parts, as the next case shows.
  EXPECT_EQ(Split("=", "a=b=c", 2, 2), (Parts{"a", "b=c"}));
  EXPECT_EQ(Split("=", "abc", 2, 2), (Parts{"abc", ""}));
  EXPECT_EQ(Split("=", ""), (Parts{""}));
  EXPECT_EQ(Split("=", "", 0, 3), (Parts{"", "", ""}));
  EXPECT_EQ(Split("x", "1X2x3"), (Parts{"1", "2", "3"}));  // delimiter ignores case
  EXPECT_EQ(Split("=", "a=", 0, 0), (Parts{"a", ""}));
  // An empty delimiter returns the whole source as one part.
  EXPECT_EQ(Split("", "abc"), (Parts{"abc"}));
}

// The mode is matched ignoring case and surrounding spaces, and an unknown mode pads on the right.
// Only the pad's first character is used, and an empty pad means a space. Centering "ab" in 5 puts
// one pad left and two right. Too long a source is cut to the width, and a negative width gives
// "".
TEST(PadStringTest, Cases) {
  struct Case {
    const char* source;
    int32_t width;
    const char* pad;
    const char* mode;
    const char* expected;
  } cases[] = {
      {"README.TXT", 12, " ", "PAD_RIGHT", "README.TXT  "},
      {"VERYLONGNAME", 8, " ", "PAD_RIGHT", "VERYLONG"},
      {"ab", 5, " ", "pad_left ", "   ab"},
      {"ab", 5, "xyz", "PAD_CENTER", "xabxx"},
      {"ab", 4, "", "whatever", "ab  "},
      {"ab", -1, " ", "PAD_RIGHT", ""},
      // A cut never splits a UTF-8 character; the field is padded with spaces instead.
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadString(c.source, c.width, c.pad, c.mode), c.expected) << c.source;
  }
}

TEST(ReplaceTextTest, Cases) {
  EXPECT_EQ(ReplaceText("aXbXc", "X", "X"), "aXbXc");
  EXPECT_EQ(ReplaceText("abc", "", "z"), "abc");
  EXPECT_EQ(ReplaceText("aXbXcX", "X", "-", 2), "a-b-cX");
  // Matches are found left to right without overlap: "aaa" holds one "aa", leaving the last "a".
  EXPECT_EQ(ReplaceText("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceText("%1 x", "%1", "%1%1"), "%1%1 x");  // replaced text not searched again
  // Repeating passes: "aaaa" becomes "aa", then "a".
  EXPECT_EQ(ReplaceText("aaaa", "aa", "a", 0, true), "a");
  EXPECT_EQ(ReplaceText("ab", "a", "aa", 0, true), "aab");  // would never end: one pass
}

// What the repeated passes give wherever they end, without one pass per replacement made.
TEST(ReplaceTextTest, RepeatReplacesUntilNoneIsLeft) {
  struct Case {
    const char* source;
    const char* find;
    const char* replacement;
    const char* result;
  } cases[] = {
      {"a     b  c", "  ", " ", "a b c"},
      {"xaaaab", "ab", "b", "xb"},     // each replacement completes the next to its left
      {"[[[]]]x", "[]", "", "x"},      // and across both sides
      {"aXbXc", "X", "", "abc"},       // count ignored
      {"aab", "ab", "bbaa", "abbaa"},  // the passes would grow it each time: one pass
      {"abab", "ab", "ba", "baba"},    // never shortens: one pass
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceText(c.source, c.find, c.replacement, 1, true), c.result) << c.source;
  }
}

TEST(NormalizeNewLinesTest, EveryConventionBecomesCrLf) {
  EXPECT_EQ(NormalizeNewLines("a\r\nb\rc\nd"), "a\r\nb\r\nc\r\nd");
  // "\n\r" is two breaks, each becoming CRLF.
  EXPECT_EQ(NormalizeNewLines("a\n\rb"), "a\r\n\r\nb");
}

TEST(CountOccurrencesTest, Cases) {
  // Matches may overlap: "aa" is found at the first and second characters. A start of 2 still
  // finds the second one and 3 finds none, so the start counts from one; a negative start, empty
  // text or empty pattern give 0.
  EXPECT_EQ(CountOccurrences("aaa", "aa", 0), 2);
  EXPECT_EQ(CountOccurrences("aaa", "aa", 2), 1);
  EXPECT_EQ(CountOccurrences("aaa", "aa", 3), 0);
  EXPECT_EQ(CountOccurrences("aaa", "aa", -1), 0);
  EXPECT_EQ(CountOccurrences("", "a", 0), 0);
  EXPECT_EQ(CountOccurrences("abc", "", 0), 0);
}

TEST(TrimNewLinesTest, Cases) {
  EXPECT_EQ(TrimNewLines("\r\n\r\nx\r\n", true), "x");
  // Only line breaks at the very start are trimmed, so a leading space stops the trim.
  EXPECT_EQ(TrimNewLines(" \r\nx", true), " \r\nx");
  // With true, the spaces next to the trimmed breaks go as well; false keeps them.
  EXPECT_EQ(TrimLeadingNewLines("\r\n  x  \r\n", true), "x  \r\n");
  EXPECT_EQ(TrimTrailingNewLines("x  \r\n  \r\n", true), "x");
  EXPECT_EQ(TrimTrailingNewLines("x  \r\n", false), "x  ");
  // A lone LF or CR is not trimmed, only CRLF.
  EXPECT_EQ(TrimNewLines("\n x \r", true), "\n x \r");
}

TEST(WordWrapTest, BreaksAtTheLastSpaceOrHyphen) {
  std::string sentence;
  while (sentence.size() < 100) sentence += "word ";
  sentence.resize(100);
  std::string wrapped = WordWrap(sentence, 78, false);
  // The break follows the last space within the first 78 characters, and the space stays at the
  // end of the first line.
  size_t last_space = sentence.rfind(' ', 77);
  EXPECT_EQ(wrapped, sentence.substr(0, last_space + 1) + "\r\n" + sentence.substr(last_space + 1));

  std::string word(100, 'w');
  // With no space or hyphen, the text is cut at exactly the width.
  EXPECT_EQ(WordWrap(word, 78, false), word.substr(0, 78) + "\r\n" + word.substr(78));

  std::string exact = std::string(70, 'a') + " " + std::string(7, 'b');  // 78 characters
  // A text of exactly 78 characters is already wrapped.
  EXPECT_EQ(WordWrap(exact, 78, false), std::string(70, 'a') + " \r\n" + std::string(7, 'b'));

  std::string short_text = std::string(76, 'a') + "\n";  // 77 characters: untouched
  // A shorter text comes back unchanged, its lone LF included.
  EXPECT_EQ(WordWrap(short_text, 78, false), short_text);

  EXPECT_EQ(WordWrap("aaaa-bbbb", 6, false), "aaaa-\r\nbbbb");
  EXPECT_EQ(WordWrap("abc", 0, false), "abc");
}

TEST(WordWrapTest, LineBreaksBecomeCrLfAndEmptyLinesStay) {
  std::string text = "one\rtwo\nthree\r\n\r\nfour" + std::string(80, ' ');
  std::string wrapped = WordWrap(text, 78, false);
  EXPECT_EQ(wrapped.substr(0, 23), "one\r\ntwo\r\nthree\r\n\r\nfour");
  // The first LF must be the one in the first CRLF.
  EXPECT_EQ(wrapped.find('\n'), wrapped.find("\r\n") + 1);
  for (size_t i = 0; i < wrapped.size(); ++i) {
    if (wrapped[i] == '\r') {
      EXPECT_EQ(wrapped[i + 1], '\n');
    }
  }
}

TEST(WordWrapTest, SkipCodesWidenTheWindowAndEveryLineYields) {
  std::string coded = std::string("\x03") + "1" + std::string(7, 'x');  // 9 bytes
  // The two-byte skip code "\x03" plus "1" widens the 8-character window by two, so all 9 bytes
  // fit; without skipping, it is cut at 8.
  EXPECT_EQ(WordWrap(coded, 8, true), coded);                           // window is 10
  EXPECT_EQ(WordWrap(coded, 8, false), coded.substr(0, 8) + "\r\n" + coded.substr(8));
  int lines = 0;
  // The callback runs once per line: 30 characters at width 10 make 3 lines.
  WordWrap(std::string(30, 'z'), 10, false, [&] { ++lines; });
  EXPECT_EQ(lines, 3);
}

}  // namespace
}  // namespace marlwick
