#pragma once

#include "platform/env.h"

namespace marlwick::testing_support {

// The clock tests set: Thursday 1 March 2007, 14:05:09, five hours west of UTC.
inline LocalTime March1st2007() {
  LocalTime t;
  t.year = 2007;
  t.month = 3;
  t.day = 1;
  t.weekday = 4;
  t.hour = 14;
  t.minute = 5;
  t.second = 9;
  t.bias_minutes = 300;
  return t;
}

}  // namespace marlwick::testing_support
