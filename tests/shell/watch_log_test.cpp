/*
 * Checks that a watch log opened in the current directory appends after what is already there,
 * stamps each finished line, ends it with "\r\n", and holds an unfinished line back until its
 * newline comes.
 */
#include "shell/watch_log.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::ReadBytes;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;
using testing_support::WriteBytes;

// A watcher without standard error keeps its lines in the home directory, each stamped and
// written whole, after what earlier watchers wrote.
TEST(WatchLogTest, LinesAreStampedAppendedWholeAndKept) {
  TempDir dir;
  // Open finds the log in the current directory, so changing into the temporary directory puts the
  // log file there.
  ScopedCurrentDir cwd(dir.path());
  WriteBytes(dir.Sub(kWatchLogName), "an earlier watcher's line\r\n");
  std::unique_ptr<WatchLog> log;
  ASSERT_TRUE(WatchLog::Open(Env::Default(), &log).ok());
  log->stream() << "marlwick: first line\n"
                << "marlwick: unfinished";
  log->stream().flush();
  // A date, "T", a time to the second, an optional ±hh:mm offset, then one space.
  const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d([-+]\d\d:\d\d)? )";
  std::regex one_line("an earlier watcher's line\r\n" + stamp + "marlwick: first line\r\n");
  // The flush must not write "marlwick: unfinished", which has no newline yet.
  EXPECT_TRUE(std::regex_match(ReadBytes(dir.Sub(kWatchLogName)), one_line))
      << ReadBytes(dir.Sub(kWatchLogName));
  // Finishing the held text writes it as one stamped line.
  log->stream() << " now\n";
  std::regex two_lines("an earlier watcher's line\r\n" + stamp + "marlwick: first line\r\n" +
                       stamp + "marlwick: unfinished now\r\n");
  EXPECT_TRUE(std::regex_match(ReadBytes(dir.Sub(kWatchLogName)), two_lines))
      << ReadBytes(dir.Sub(kWatchLogName));
}

}  // namespace
}  // namespace marlwick
