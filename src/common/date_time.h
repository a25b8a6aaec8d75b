#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/env.h"

namespace marlwick {

// Days since 1 March of year 0 in the proleptic Gregorian calendar, in 32-bit arithmetic.
// Throws std::overflow_error when a step leaves the 32-bit range: the caller's trap gets it.
int32_t DayNumber(int32_t month, int32_t day, int32_t year);

// The local time as seconds since 1 January 1970, less `offset` (hhmm, as a number) hours.
// Throws std::overflow_error from January 2038 on, when the 32-bit stamp no longer fits.
int32_t GetUnixTime(Env& env, int32_t offset);

// The local zone's offset from UTC: sign, two digits of hours, two of minutes ("+0530",
// "-0500"); "" when the system cannot tell.
std::string GetTimeZoneOffset(Env& env);

// ISO 8601 with the zone's offset: "2026-12-13T17:30:05+01:00"; without the offset when the
// system cannot tell the zone.
std::string Iso8601Text(const LocalTime& time);

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM", a local date and time, as local seconds since 1970 (the
// way GetUnixTime counts); nullopt for any other text or a day that does not exist.
std::optional<int64_t> LocalSecondsOf(const std::string& text);

// "YYYY-MM-DD HH:MM" of local seconds since 1970.
std::string LocalSecondsText(int64_t seconds);

// English three-letter names; `weekday` 0 is Sunday, `month` 1 is January.
const char* WeekdayName(int weekday);
const char* MonthName(int month);

}  // namespace marlwick
