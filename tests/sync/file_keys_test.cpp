#include "sync/file_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace marlwick {
namespace {

using namespace std::string_literals;

// Keys are held packed to twelve bytes: a key must never be found by a shorter or longer one
// that shares its bytes, whether it went in before or after the first look-up.
TEST(FileKeysTest, FindsExactlyTheKeysInserted) {
  FileKeys keys;
  for (const char* key : {"A.ZIP", "README.TXT", "TWELVE.CHARS", "THIRTEEN.CHRS"}) {
    keys.Insert(key);
  }
  EXPECT_TRUE(keys.Contains("A.ZIP"));  // sorts the packed keys
  keys.Insert("LATE.TXT");
  keys.Insert("B\0C"s);

  struct Case {
    std::string key;
    bool found;
  } cases[] = {
      {"A.ZIP", true},          {"README.TXT", true}, {"TWELVE.CHARS", true},
      {"THIRTEEN.CHRS", true},  {"LATE.TXT", true},   {"B\0C"s, true},
      {"A.ZI", false},          {"A.ZIP\0"s, false},  {"THIRTEEN.CHR", false},
      {"TWELVE.CHARSX", false}, {"B", false},         {"", false},
      {"a.zip", false},
  };
  for (const Case& c : cases) EXPECT_EQ(keys.Contains(c.key), c.found) << c.key;
  EXPECT_EQ(keys.size(), 6u);
}

}  // namespace
}  // namespace marlwick
