#include "platform/command_line.h"

namespace marlwick {

// The value becomes one argument for the program the batch line starts, and stays text for
// cmd.exe: the quotes that group it for the program are themselves escaped with "^", so cmd.exe
// never sees a quoted stretch and every one of its special characters inside is escaped too;
// "%" is doubled, as a batch file reads "%%" as one. A quote inside the value is escaped for the
// program's argument parser with the backslashes before it doubled; a line break, which would
// end the batch line, becomes a space.
std::string QuoteForInterpreter(std::string_view value) {
  std::string quoted = "^\"";
  size_t backslashes = 0;
  for (char c : value) {
    if (c == '\\') {
      ++backslashes;
      quoted += c;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes + 1, '\\');
      quoted += "^\"";
    } else if (c == '%') {
      quoted += "%%";
    } else if (c == '\r' || c == '\n') {
      quoted += ' ';
    } else {
      if (std::string_view("^&|<>()!").find(c) != std::string_view::npos) quoted += '^';
      quoted += c;
    }
    backslashes = 0;
  }
  // Backslashes before the closing quote would escape it.
  quoted.append(backslashes, '\\');
  quoted += "^\"";
  return quoted;
}

}  // namespace marlwick
