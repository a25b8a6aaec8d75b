/*
 * Turns the program's argument words into a StartArguments in one left-to-right pass, then checks
 * which switches may go together. Each word it knows sets a field; the rest are joined into
 * command_line for the board's switch reader, with the console spellings of preview and quiet
 * replaced. Among the request switches the last one given wins, and help or version replace
 * whatever request was read. UsageText builds the --help text from fixed lines plus one line for
 * each entry of kOptionSwitches, so the board switches it lists follow that table.
 */
#include "shell/start_arguments.h"

#include <sstream>

#include "platform/text_encoding.h"
#include "shell/main_window_layout.h"
#include "shell/option_switches.h"

namespace marlwick {

StartArguments ReadStartArguments(const std::vector<std::string>& arguments) {
  StartArguments start;
  // Help and version are only noted during the loop and applied after it, so "--help --restore X"
  // still ends as kHelp.
  bool help = false, version = false;
  // The word after arguments[i] when it is a value, not a switch of its own.
  auto value_after = [&](size_t i) -> std::optional<std::string> {
    if (i + 1 >= arguments.size()) return std::nullopt;
    const std::string& next = arguments[i + 1];
    // A word beginning with '-' or '/' counts as the next switch, so "--restore --check" takes no
    // database and records the mistake; an empty word is never taken either.
    if (next.empty() || next[0] == '-' || next[0] == '/') return std::nullopt;
    return next;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--removed") {
      start.request = StartArguments::Request::kListRemoved;
      // --removed without a database is no mistake: the database stays empty, which means every
      // one.
      if (auto database = value_after(i)) {
        start.database = *database;
        // The value word is consumed here so the loop does not read it again as an argument.
        ++i;
      }
    } else if (word == "--restore") {
      start.request = StartArguments::Request::kRestore;
      if (auto database = value_after(i)) {
        start.database = *database;
        ++i;
      } else {
        start.mistake = "--restore needs the database to put records back into";
      }
    } else if (word == "--since") {
      if (auto when = value_after(i)) {
        start.since = *when;
        ++i;
      } else {
        start.mistake = "--since needs a date: YYYY-MM-DD or YYYY-MM-DDTHH:MM";
      }
    } else if (word.rfind("--since=", 0) == 0) {
      // Everything after the 8 characters of "--since=" is taken as it is, even when empty; only
      // the separate form checks for a value.
      start.since = word.substr(8);
    } else if (word == "--check" || UpperCase(word) == "/CHECK") {
      start.request = StartArguments::Request::kCheck;
    } else if (word == "--watch" || UpperCase(word) == "/WATCH") {
      start.request = StartArguments::Request::kWatch;
    } else if (word == "--json") {
      start.json = true;
    } else if (word == "--report") {
      // Unlike value_after, this takes any non-empty next word as the file, even one beginning
      // with '-' or '/': "--report -q" names a file called -q.
      if (i + 1 < arguments.size() && !arguments[i + 1].empty()) {
        start.report = arguments[++i];
      } else {
        start.mistake = "--report needs the file to write the run report to";
      }
    } else if (word.rfind("--report=", 0) == 0) {
      start.report = word.substr(9);
      if (start.report->empty())
        start.mistake = "--report needs the file to write the run report to";
    } else if (word == "-h" || word == "--help") {
      help = true;
    } else if (word == "-V" || word == "--version") {
      version = true;
    } else if (word == "-C" || word == "--directory") {
      // -C always consumes the next word, whatever it looks like; at the end of the arguments the
      // directory becomes "", the header's sign that -C lacks its directory.
      start.directory = i + 1 < arguments.size() ? arguments[++i] : "";
    } else if (word.rfind("--directory=", 0) == 0) {
      start.directory = word.substr(12);
    } else if (word.rfind("-C", 0) == 0) {
      // Reached only after the exact "-C" test, so this catches an attached directory: -C/srv/bbs
      // gives /srv/bbs.
      start.directory = word.substr(2);
    } else {
      // Arguments keep their order, with single spaces only between them and none before the
      // first.
      if (!start.command_line.empty()) start.command_line += ' ';
      // The console spellings of the preview and quiet switches, which the board's switch
      // reader knows by their own names.
      start.command_line += word == "--dry-run"                 ? kPreviewSwitches[1]
                            : word == "--quiet" || word == "-q" ? kQuietSwitches[1]
                                                                : word;
    }
  }
  // These checks run in order and each one overwrites mistake, so when several fail the last
  // message is kept: "--since X --json" with no request ends with "--json goes with --check". They
  // also replace a missing-value message set in the loop.
  if (start.since && start.request != StartArguments::Request::kRestore &&
      start.request != StartArguments::Request::kListRemoved) {
    start.mistake = "--since goes with --restore DATABASE or --removed";
  }
  if (start.json && start.request != StartArguments::Request::kCheck) {
    start.mistake = "--json goes with --check";
  }
  // Quiet runs, the window and previews all arrive here as kRun, since their switches are left for
  // the board's reader; watch mode is the only other request a report may go with.
  if (start.report && start.request != StartArguments::Request::kRun &&
      start.request != StartArguments::Request::kWatch) {
    start.mistake = "--report goes with a run: /Q, the window or a preview";
  }
  // Applied after the checks, so mistake can still be set when the request is kHelp or kVersion;
  // help wins when both are given.
  if (help) {
    start.request = StartArguments::Request::kHelp;
  } else if (version) {
    start.request = StartArguments::Request::kVersion;
  }
  return start;
}

std::string UsageText() {
  std::ostringstream text;
  text << "Usage: marlwick [-C DIR] [/Q] [SWITCH[=VALUE]]...\n"
          "Keeps the file databases of a Holtmere board in step with the directories on disk.\n"
          "Start it in the board's home directory, where SYSPATHS.CFG lies, or name that\n"
          "directory with -C. Without /Q it shows its window in the terminal.\n\n"
          "  -C DIR, --directory=DIR  change to the board's home directory DIR first\n"
          "  -h, --help               show this help and exit\n"
          "  -V, --version            show the version and exit\n"
          "  /Q, /QUIET, -q, --quiet  one synchronisation without a window, then exit\n"
          "  /N, /PREVIEW, --dry-run  a synchronisation that changes nothing: prints the\n"
          "                           run log's entries it would write, then a summary\n"
          "  --removed [DATABASE]     list the removed records the journal MARLWICK.JNL keeps\n"
          "  --restore DATABASE       put a database's removed records back from the journal\n"
          "  --since YYYY-MM-DD[THH:MM]  with --restore or --removed: only those removed since\n"
          "  --check, /CHECK          read the board as a run would and show its paths, its\n"
          "                           databases with what a run would do to each, its\n"
          "                           archivers and the problems; changes nothing\n"
          "  --json                   with --check: the same as one JSON document\n"
          "  --watch, /WATCH          stay running: synchronise the board, then each database\n"
          "                           once the files that change in its directory settle\n"
          "  --report FILE            when a run ends (/Q, the window, a preview), write what\n"
          "                           it did to FILE as JSON, replacing it whole\n"
          "  /KD, /KEEPDESC           a new file that is the same file as one removed record\n"
          "                           (same 8.3 name and size) takes its descriptions\n";
  // A default-constructed RunOptions supplies each switch's default, read through the table's
  // pointer-to-member.
  RunOptions defaults;
  for (const OptionSwitch& s : kOptionSwitches) {
    std::string names = std::string("  ") + s.short_form + ", " + s.long_form;
    // Pads the names to 27 characters, the column where the fixed lines' descriptions start, and
    // cuts longer names off at that width.
    names.resize(27, ' ');
    // The description is the caption of the MainWindowLayout entry at the switch's box, so the
    // help and the window use the same words.
    text << names << MainWindowLayout()[static_cast<size_t>(s.box)].caption
         << (defaults.*s.option ? " (default: on)" : " (default: off)") << "\n";
  }
  text << "  /?, /VER, /VERSION       the board's own help and version texts\n\n"
          "A switch without a value turns its option on, and so do TRUE (any case) and any\n"
          "number but 0: /ID, /ID=1, /ID=TRUE. Every other value turns it off: /ID=0,\n"
          "/ID=FALSE, /ID=OFF, /ID=NO, and also /ID=ON or /ID=YES, which get a warning.\n"
          "Switches are read in any case.\n\n"
          "Environment:\n"
          "  MARLWICK_DRIVE_X   the directory that drive X: of the board's paths maps to\n"
          "                     (MARLWICK_DRIVE_C=/srv/bbs makes C:\\BBS /srv/bbs/BBS); a\n"
          "                     drive without its variable does not exist\n"
          "  MARLWICK_CHARSET   the board's 8-bit charset, for texts from MP3 tags and for\n"
          "                     showing board text in the terminal (default Windows-1252)\n"
          "  NO_COLOR           set: the window uses no colours\n"
          "  MARLWICK_EXTRACT_SECONDS  how long an archiver may take to extract a\n"
          "                     description file before it is ended (default 10)\n"
          "  MARLWICK_COMMENT_SECONDS  how long a comment command is waited for; it is\n"
          "                     never ended, only left running (default 600)\n"
          "  MARLWICK_KEEP_DAYS  how many days the journal keeps removed records (default 90)\n"
          "  MARLWICK_SETTLE_SECONDS  watch mode: how long a new file must stay unchanged\n"
          "                     before its database is synchronised (default 5)\n"
          "  MARLWICK_RESCAN_MINUTES  watch mode: how often the whole board is synchronised\n"
          "                     for what changes cannot show (default 60)\n"
          "  MARLWICK_ARCHIVES  external: every archive's description file is extracted by its\n"
          "                     ARCS.CFG command, none is read in-process\n\n"
          "Exit status:\n"
          "  0        done: a run, help or version, or the window was closed; a database\n"
          "           that lost every record is named on standard error all the same\n"
          "  1        no SYSPATHS.CFG in the board's home directory (or -C failed, or\n"
          "           --restore lacks its database or --since its date, or --json or\n"
          "           --report is given where it does not belong)\n"
          "  2        another copy is running for this board (a watcher is named), or\n"
          "           something other than a regular file stands where its lock file\n"
          "           .marlwick.lock goes\n"
          "  3        the run wrote to BRDERROR.LOG, which says why, or root could not\n"
          "           become the board's owner, or --report could not write its file,\n"
          "           or --check found problems\n"
          "  4        a start without /Q where there is no terminal for the window\n"
          "  128 + n  stopped by signal n\n\n"
          "Started as root on a board whose home directory belongs to another user, it\n"
          "becomes that user before reading the board, so archivers never run as root.\n"
          "Work copies and markers in the work directory are private (mode 0600); one\n"
          "that is not the run's own is named in BRDERROR.LOG and keeps its database\n"
          "waiting until it is removed.\n\n"
          "See marlwick(1).\n";
  return text.str();
}

}  // namespace marlwick
