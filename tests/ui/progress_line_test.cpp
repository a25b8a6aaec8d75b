/*
 * Tests the console progress line. It covers the text for each phase, the one-line run summary,
 * redraws at most every 100 ms with padding over longer text, and clipping to the terminal width.
 * The fixture controls time and width through now_ and columns_.
 */
#include "ui/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace marlwick {
namespace {

using std::chrono::milliseconds;

class ProgressLineTest : public ::testing::Test {
 protected:
  // The lambdas capture this, so each call reads the now_ and columns_ values the test has just
  // set.
  ProgressLine line_{out_, [this] { return now_; }, [this] { return columns_; }};
  std::ostringstream out_;
  std::chrono::steady_clock::time_point now_{};
  int columns_ = 80;
  RunProgress progress_;
};

TEST_F(ProgressLineTest, TextsOfTheRun) {
  EXPECT_EQ(ProgressLine::ProgressText(progress_), "Starting");
  progress_.SetPhase(ScanPhase::kScanningDatabases);
  EXPECT_EQ(ProgressLine::ProgressText(progress_), "Scanning Databases, 0 added, 0 removed");
  progress_.SetDatabasePosition(3, 12);
  progress_.SetCurrentDatabase("UPLOADS");
  progress_.AddFilesAdded(5);
  progress_.AddFilesRemoved(2);
  EXPECT_EQ(ProgressLine::ProgressText(progress_),
            "Scanning Databases: database 3 of 12, UPLOADS, 5 added, 2 removed");

  struct Case {
    RunSummary summary;
    milliseconds took;
    const char* text;
  } cases[] = {
      {{1, 0, 0, 0, 0, 0, "", {}},
       milliseconds(420),
       "marlwick: 1 file added, 0 removed, 0 databases skipped, 0 failures, 0.4 s"},
      {{12, 3, 1, 2, 0, 0, "", {}},
       milliseconds(75'000),
       "marlwick: 12 files added, 3 removed, 1 database skipped, 2 failures (see BRDERROR.LOG), "
       "1 min 15 s"},
      {{200, 0, 0, 0, 0, 2, "", {}},
       milliseconds(3'000),
       "marlwick: stopped by SIGINT, 200 files added, 0 removed, 0 databases skipped, "
       "0 failures, 3.0 s"},
      {{0, 0, 0, 2, 2, 0, "", {}},
       milliseconds(100),
       "marlwick: 0 files added, 0 removed, 0 databases skipped, 2 failures (2 could not be "
       "written to BRDERROR.LOG), 0.1 s"},
  };
  // Summary fields run: added, removed, skipped, failures, unlogged failures, signal. 75,000 ms
  // shows as "1 min 15 s" and 420 ms as "0.4 s". A signal field of 2 adds "stopped by SIGINT".
  for (const Case& c : cases) EXPECT_EQ(SummaryText(c.summary, c.took, "BRDERROR.LOG"), c.text);
}

TEST_F(ProgressLineTest, RedrawsInPlaceAtMostTenTimesASecond) {
  line_.RunStarted();
  progress_.SetPhase(ScanPhase::kScanningDirectories);
  line_.Progress(progress_);
  EXPECT_EQ(out_.str(), "\rScanning Directories, 0 added, 0 removed");
  out_.str("");
  progress_.AddFilesAdded(1);
  now_ += milliseconds(99);
  // 99 ms after the last draw is under the 100 ms gap, so nothing is written. At 100 ms the line
  // redraws.
  line_.Progress(progress_);
  EXPECT_EQ(out_.str(), "");  // too soon
  now_ += milliseconds(1);
  line_.Progress(progress_);
  EXPECT_EQ(out_.str(), "\rScanning Directories, 1 added, 0 removed");
  out_.str("");
  now_ += milliseconds(100);
  line_.Progress(progress_);
  EXPECT_EQ(out_.str(), "");  // nothing changed, nothing sent

  // A shorter text wipes the rest of the longer one with spaces.
  progress_.SetPhase(ScanPhase::kFinished);
  now_ += milliseconds(100);
  line_.Progress(progress_);
  // The previous text had 40 characters and "Finished" has 8, so 32 spaces cover the rest.
  EXPECT_EQ(out_.str(), "\rFinished" + std::string(32, ' '));
  out_.str("");
  // The summary replaces the line.
  now_ += milliseconds(2'000);
  line_.RunEnded({1, 0, 0, 0, 0, 0, "", {}});
  // The 8 visible characters are blanked before the summary is written. The elapsed time counts
  // from RunStarted: 99 + 1 + 100 + 100 + 2000 = 2300 ms, shown as 2.3 s.
  EXPECT_EQ(out_.str(), "\r" + std::string(8, ' ') + "\r" +
                            "marlwick: 1 file added, 0 removed, 0 databases skipped, 0 failures, "
                            "2.3 s\n");
}

TEST_F(ProgressLineTest, NeverWiderThanTheTerminal) {
  columns_ = 20;
  progress_.SetPhase(ScanPhase::kScanningDatabases);
  line_.RunStarted();
  line_.Progress(progress_);
  EXPECT_EQ(out_.str(), "\rScanning Databases,");  // 19 columns: the cursor stays on the row
}

}  // namespace
}  // namespace marlwick
