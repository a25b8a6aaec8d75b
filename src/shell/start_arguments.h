#pragma once

#include <optional>
#include <string>
#include <vector>

namespace marlwick {

// What the program's arguments ask before the board's own switches are read: the conventions
// of a console program on POSIX, which work from any directory and beside a running copy.
struct StartArguments {
  enum class Request { kRun, kHelp, kVersion };
  Request request = Request::kRun;
  // -C DIR: the board's home directory, changed to before anything else; "" when -C lacks
  // its directory.
  std::optional<std::string> directory;
  // The other arguments joined by single spaces, for the board's switch reader.
  std::string command_line;
};

// Reads -h/--help, -V/--version and -C DIR (also -CDIR, --directory DIR, --directory=DIR).
// Help wins over version; every other argument is left for the board's switches, --dry-run
// as the board's /PREVIEW.
StartArguments ReadStartArguments(const std::vector<std::string>& arguments);

// The text --help prints: usage, the switches with their defaults, the drive map variables
// and the exit statuses.
std::string UsageText();

}  // namespace marlwick
