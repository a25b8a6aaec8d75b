#pragma once

#include <optional>
#include <string>
#include <vector>

namespace marlwick {

// What the program's arguments ask before the board's own switches are read: the conventions
// of a console program on POSIX, which work from any directory and beside a running copy.
struct StartArguments {
  enum class Request {
    kRun,
    kHelp,
    kVersion,
    kListRemoved,  // --removed [DATABASE]: the removal journal's records
    kRestore,      // --restore DATABASE [--since WHEN]
    kCheck,        // --check or /CHECK: how the board is read, nothing changed
    kWatch,        // --watch or /WATCH: stays running, synchronising what changes
  };
  Request request = Request::kRun;
  // The database of --removed (none: every one) or --restore, as typed.
  std::string database;
  // --since: "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM", local time, as typed.
  std::optional<std::string> since;
  // --json: the check's answer as one JSON document.
  bool json = false;
  // --report FILE: the run report's path, as typed.
  std::optional<std::string> report;
  // What keeps the arguments from being carried out ("--restore needs ..."); "" when nothing.
  std::string mistake;
  // -C DIR: the board's home directory, changed to before anything else; "" when -C lacks
  // its directory.
  std::optional<std::string> directory;
  // The other arguments joined by single spaces, for the board's switch reader.
  std::string command_line;
};

// Reads -h/--help, -V/--version, -C DIR (also -CDIR, --directory DIR, --directory=DIR),
// --removed [DATABASE], --restore DATABASE [--since WHEN] (also --since=WHEN), --check (also
// /CHECK in any case) with --json, --report FILE (also --report=FILE) and --watch (also /WATCH
// in any case). Help wins over
// version, and both over the other requests; every other argument is left for the board's
// switches, --dry-run as the board's /PREVIEW.
StartArguments ReadStartArguments(const std::vector<std::string>& arguments);

// The text --help prints: usage, the switches with their defaults, the drive map variables
// and the exit statuses.
std::string UsageText();

}  // namespace marlwick
