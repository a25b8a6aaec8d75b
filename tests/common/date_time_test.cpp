/*
 * Checks the date helpers against a FaultEnv whose local time is set directly. DayNumber counts
 * days from 1 March of year 0 and takes (month, day, year). GetUnixTime turns local time and an
 * offset in hundredths of hours into Unix seconds, and GetTimeZoneOffset formats the minutes bias
 * as a signed HHMM.
 */
#include "common/date_time.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/fault_env.h"

namespace marlwick {
namespace {

using testing_support::FaultEnv;

// Microsecond and bias default to 0 when not given.
LocalTime At(int year, int month, int day, int hour, int minute, int second, int micro = 0,
             int bias = 0) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.microsecond = micro;
  t.bias_minutes = bias;
  return t;
}

TEST(DayNumberTest, KnownDays) {
  EXPECT_EQ(DayNumber(1, 1, 1970), 719468);
  EXPECT_EQ(DayNumber(3, 1, 0), 0);
  EXPECT_EQ(DayNumber(2, 29, 2000) + 1, DayNumber(3, 1, 2000));
  EXPECT_EQ(DayNumber(2, 28, 1900) + 1, DayNumber(3, 1, 1900));  // 1900 was no leap year
  EXPECT_THROW(DayNumber(1, 1, 2147483647), std::overflow_error);
}

TEST(GetUnixTimeTest, CountsLocalSecondsAndRoundsHalvesToEven) {
  FaultEnv env(Env::Default());
  env.SetNow(At(2007, 3, 1, 14, 5, 9));
  EXPECT_EQ(GetUnixTime(env, 0), 1172757909);
  // The offset is subtracted, so -500 adds 5 hours, 18000 seconds.
  EXPECT_EQ(GetUnixTime(env, -500), 1172757909 + 5 * 3600);
  // The offset divided by 100 counts as hours: 530 is 5.3 hours, not 5:30.
  EXPECT_EQ(GetUnixTime(env, 530), 1172757909 - 19080);
  // 2.5 seconds rounds down to 2 and 3.5 up to 4, both to the even neighbour.
  env.SetNow(At(1970, 1, 1, 0, 0, 2, 500000));
  EXPECT_EQ(GetUnixTime(env, 0), 2);
  env.SetNow(At(1970, 1, 1, 0, 0, 3, 500000));
  EXPECT_EQ(GetUnixTime(env, 0), 4);
}

TEST(GetUnixTimeTest, Year2038Overflows) {
  FaultEnv env(Env::Default());
  env.SetNow(At(2038, 1, 19, 3, 14, 7));
  // 2147483647 is the largest 32-bit signed value; one second later throws.
  EXPECT_EQ(GetUnixTime(env, 0), 2147483647);
  env.SetNow(At(2038, 1, 19, 3, 14, 8));
  EXPECT_THROW(GetUnixTime(env, 0), std::overflow_error);
  env.SetNow(At(2038, 1, 20, 0, 0, 0));
  EXPECT_THROW(GetUnixTime(env, 0), std::overflow_error);
}

TEST(GetTimeZoneOffsetTest, SignHoursMinutes) {
  FaultEnv env(Env::Default());
  struct Case {
    int bias;
    const char* text;
  } cases[] = {{-60, "+0100"}, {300, "-0500"}, {0, "+0000"}, {-330, "+0530"}, {210, "-0330"}};
  for (const Case& c : cases) {
    env.SetNow(At(2007, 3, 1, 0, 0, 0, 0, c.bias));
    EXPECT_EQ(GetTimeZoneOffset(env), c.text);
  }
  LocalTime unknown;
  unknown.bias_known = false;
  env.SetNow(unknown);
  EXPECT_EQ(GetTimeZoneOffset(env), "");
}

}  // namespace
}  // namespace marlwick
