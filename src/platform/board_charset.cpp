/*
 * Takes the board charset from MARLWICK_CHARSET, or Windows-1252 when it is unset or empty.
 */
#include <cstdlib>

#include "platform/charset_converter.h"

namespace marlwick {

std::string BoardCharset() {
  const char* named = std::getenv("MARLWICK_CHARSET");
  return named && *named ? std::string(named) : std::string(kWindows1252);
}

}  // namespace marlwick
