#pragma once

namespace marlwick {

// A whole number an environment variable sets, or `fallback` when it is unset or not a number
// from 1 to `largest`.
int PositiveNumberSetting(const char* name, int fallback, int largest);

}  // namespace marlwick
