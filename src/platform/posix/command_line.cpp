/*
 * Quotes a value as one literal word for a POSIX shell.
 */
#include "platform/command_line.h"

namespace marlwick {

std::string QuoteForInterpreter(std::string_view value) {
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'') {
      // Close, escaped quote, reopen.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace marlwick
