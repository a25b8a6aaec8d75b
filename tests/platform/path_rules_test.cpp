#include "platform/path_rules.h"

#include <gtest/gtest.h>

namespace marlwick {
namespace {

TEST(ShortNameTest, ValidNamesAreTheirOwn) {
  for (const char* name : {"GAME.ZIP", "readme.txt", "A", "12345678.123", "$%'-_@~`.!(){}",
                           "^#&"}) {
    EXPECT_TRUE(IsShortName(name)) << name;
  }
  for (const char* name : {"", ".ZIP", "123456789", "A.1234", "A.", "A B.ZIP", "A.B.C", "A+B",
                           "MY HOLIDAY.ZIP"}) {
    EXPECT_FALSE(IsShortName(name)) << name;
  }
}

}  // namespace
}  // namespace marlwick
