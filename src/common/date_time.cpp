/*
 * Provides date and time helpers for the board's 32-bit stamps and texts. DayNumber counts days,
 * with every step range-checked by Checked, which throws on leaving 32 bits. GetUnixTime builds a
 * stamp from Env::Now and two day numbers. LocalSecondsOf and LocalSecondsText convert between
 * ISO-like texts and 64-bit local seconds through std::chrono. The rest format zone offsets, ISO
 * 8601 text and English day and month names.
 */
#include "common/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace marlwick {
namespace {

// The arithmetic of these functions is 32-bit: a step that leaves the range fails the way
// the caller's trap expects.
int32_t Checked(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw std::overflow_error("Overflow");
  }
  return static_cast<int32_t>(value);
}

// The zone's offset from UTC of a local time whose zone is known: sign, hours, `separator`,
// minutes.
std::string ZoneOffsetText(const LocalTime& time, const char* separator) {
  int magnitude = time.bias_minutes < 0 ? -time.bias_minutes : time.bias_minutes;
  char text[16];
  // A positive bias gives '-': a bias of 300 gives "-0500", and -330 gives "+0530". Hours are kept
  // to two digits.
  std::snprintf(text, sizeof text, "%c%02d%s%02d", time.bias_minutes > 0 ? '-' : '+',
                magnitude / 60 % 100, separator, magnitude % 60);
  return text;
}

}  // namespace

int32_t DayNumber(int32_t month, int32_t day, int32_t year) {
  // Counts months from March: January is 10 and February 11, and both fall in the previous year
  // through m / 10. (306*m+5)/10 gives the days before month m, for example 31 for April.
  // DayNumber(1,1,1970): m=10, y=1969, 718685+492−19+4+306+1−1 = 719468.
  int32_t m = Checked((static_cast<int64_t>(month) + 9) % 12);
  int32_t y = Checked(static_cast<int64_t>(year) - m / 10);
  int32_t days = Checked(365LL * y);
  days = Checked(static_cast<int64_t>(days) + y / 4);
  days = Checked(static_cast<int64_t>(days) - y / 100);
  days = Checked(static_cast<int64_t>(days) + y / 400);
  days = Checked(static_cast<int64_t>(days) + (306 * m + 5) / 10);
  days = Checked(static_cast<int64_t>(days) + day);
  return Checked(static_cast<int64_t>(days) - 1);
}

int32_t GetUnixTime(Env& env, int32_t offset) {
  LocalTime now = env.Now();
  int32_t days = Checked(static_cast<int64_t>(DayNumber(now.month, now.day, now.year)) -
                         DayNumber(1, 1, 1970));
  // This product is the step that leaves 32 bits from 2038 on, and Checked throws there.
  int32_t day_seconds = Checked(static_cast<int64_t>(days) * 86400);
  double seconds_of_day =
      now.hour * 3600.0 + now.minute * 60.0 + now.second + now.microsecond / 1e6;
  // The offset's hundreds count as hours: 500 subtracts 5 × 3600 = 18000 seconds.
  double stamp = seconds_of_day + day_seconds - (offset / 100.0) * 60.0 * 60.0;
  // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
  return Checked(static_cast<int64_t>(std::nearbyint(stamp)));
}

std::optional<int64_t> LocalSecondsOf(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  char tail = 0;
  bool date_only = text.size() == 10;
  if (text.size() != 10 && text.size() != 16) return std::nullopt;
  // Positions 4 and 7, and 10 and 13 for the long form, must not be digits, and every other
  // position must be a digit. sscanf's literals then check which separators they are.
  for (size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    bool separator = i == 4 || i == 7 || i == 10 || i == 13;
    if (digit == separator) return std::nullopt;
  }
  if (date_only) {
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) {
      return std::nullopt;
    }
  } else if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &year, &month, &day, &hour, &minute,
                         &tail) != 5) {
    return std::nullopt;
  }
  std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                   std::chrono::day(day)};
  // date.ok() rejects a day that does not exist, such as 2026-02-30.
  if (!date.ok() || hour > 23 || minute > 59) return std::nullopt;
  int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  return days * 86400 + hour * 3600 + minute * 60;
}

std::string LocalSecondsText(int64_t seconds) {
  // Rounds down for negatives as well: −1 gives day −1 and 86399 seconds into it, "1969-12-31
  // 23:59".
  int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  int64_t of_day = seconds - days * 86400;
  std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60));
  return text;
}

std::string GetTimeZoneOffset(Env& env) {
  LocalTime now = env.Now();
  return now.bias_known ? ZoneOffsetText(now, "") : "";
}

std::string Iso8601Text(const LocalTime& time) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  std::string iso = text;
  return time.bias_known ? iso + ZoneOffsetText(time, ":") : iso;
}

const char* WeekdayName(int weekday) {
  static constexpr const char* kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return weekday >= 0 && weekday < 7 ? kNames[weekday] : "???";
}

const char* MonthName(int month) {
  static constexpr const char* kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "???";
}

}  // namespace marlwick
