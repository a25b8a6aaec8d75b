/*
 * Reads a whole-number setting from an environment variable, falling back when strtol cannot
 * consume the whole value or the number falls outside 1 to largest.
 */
#include "common/settings.h"

#include <cstdlib>

namespace marlwick {

int PositiveNumberSetting(const char* name, int fallback, int largest) {
  const char* value = std::getenv(name);
  if (value == nullptr) return fallback;
  char* end = nullptr;
  long number = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || number < 1 || number > largest) return fallback;
  return static_cast<int>(number);
}

}  // namespace marlwick
