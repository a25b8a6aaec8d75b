#include "describe/archiver_config.h"

#include <gtest/gtest.h>

#include "describe/archive_description.h"
#include "platform/command_line.h"

namespace marlwick {
namespace {

TEST(SignatureTest, MatchingRule) {
  const std::string zip = "PK\x03\x04rest";
  const std::string lha = "\x10\x20-lh5-";
  struct Case {
    std::string signature;
    std::string header;
    bool match;
  } cases[] = {
      {"504B", zip, true},
      {"504C", zip, false},
      {"504B0304", zip, true},  // bytes below 16 as two digits
      {"002D6C68", lha, true},  // two zeros skip two bytes
      {"002D6C69", lha, false},
      {"", zip, true},                         // empty matches everything
      {"0000", zip, true},                     // only zeros: nothing compared
      {"504", zip, false},                     // odd length never matches
      {"504B030472657374000000", zip, false},  // more than 20 digits
      {"504B03047265737400", zip, false},      // past the end of a short header
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SignatureMatches(c.signature, c.header), c.match) << c.signature;
  }
}

std::string Entry(const std::string& signature, const std::string& extract,
                  const std::string& comment = "") {
  return signature + "\r\nname\r\n-\r\n" + extract + "\r\n-\r\n-\r\n" + comment + "\r\n";
}

TEST(FindArchiverTest, EntriesAndTheirEnds) {
  std::string header = "PK\x03\x04";
  struct Case {
    std::string config;
    std::optional<std::string> extract;
  } cases[] = {
      {Entry("  504b  ", "unzip %1"), "unzip %1"},  // any case, spaces trimmed; case kept
      {Entry("504C", "x") + Entry("504B", "second"), "second"},
      {Entry("REM", "first") + Entry("504B", "second"), "first"},
      {Entry("504B", "first") + Entry("504B", "second"), "first"},
      {Entry("504B", "unzip").substr(0, 25), std::nullopt},  // incomplete entry
      {"504B\nn\n-\nunzip %1\n-\n-\ncomment", "unzip %1"},   // LF lines, last line unended
      {Entry("504C", "x") + "504B\r\nn\r\n-\r\nunzip\r\n-\r\n-\r\n", std::nullopt},
      {Entry("504B030472657374000000", "long") + Entry("504B", "next"), "next"},
      {std::string("\0\xFF\x01garbage\r\n", 13), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto found = FindArchiver(c.config, header);
    ASSERT_EQ(found.has_value(), c.extract.has_value()) << c.config;
    if (found) {
      EXPECT_EQ(found->ExtractCommand, *c.extract);
    }
  }
  // Thirteen lines hold one usable entry.
  std::string thirteen = Entry("504C", "x") + "504B\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";
  EXPECT_FALSE(FindArchiver(thirteen, header).has_value());
  EXPECT_EQ(FindArchiver(Entry("504B", "rem", "Rem"), header)->CommentCommand, "");
}

TEST(BuildCommandLineTest, QuotesValuesInOnePass) {
  // Quoted for this system's interpreter; the exact forms are the platform tests' business.
  auto q = [](const char* value) { return QuoteForInterpreter(value); };
  EXPECT_EQ(BuildCommandLine("unzip -o %1 %2 -d %3", "/f/a b.zip", "FILE_ID.DIZ", "/t"),
            "unzip -o " + q("/f/a b.zip") + " " + q("FILE_ID.DIZ") + " -d " + q("/t"));
  EXPECT_EQ(BuildCommandLine("x %1 %2", "%2it's", "v2", ""), "x " + q("%2it's") + " " + q("v2"));
  EXPECT_EQ(BuildCommandLine("x %1 %3 %4 %", "a", "", ""), "x " + q("a") + " %3 %4 %");
}

}  // namespace
}  // namespace marlwick
