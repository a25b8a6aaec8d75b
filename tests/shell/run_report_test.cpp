/*
 * Tests the JSON run report that --report writes. Its databases' added and removed lists must
 * match the run log converted to UTF-8, and failures must be filed under their database and fail
 * the status. Preview and window runs write reports too, and an unwritable path fails the run. The
 * fixture points TMPDIR at a tmp subdirectory so leftover temporaries would show up in the
 * directory count. UPLOADS holds one record whose file exists, one whose file is missing, and a
 * new file described in FILES.BBS.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/board_text_utf8.h"
#include "shell/sync_fixture.h"

namespace marlwick::testing_support {
namespace {

using nlohmann::json;

// A board whose run adds one file described from FILES.BBS and removes one record, both with
// Windows-1252 text.
class RunReportTest : public SyncTest {
 protected:
  // tmp_ is declared before report_, so TMPDIR is set while the fixture body creates that
  // directory.
  RunReportTest() : tmp_("TMPDIR", dir_.Sub("tmp")), report_(dir_.Sub("report.json")) {
    std::filesystem::create_directories(dir_.Sub("tmp"));
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A")});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    std::filesystem::create_directories(board_.RootPath("FILES/UPLOADS"));
    WriteBytes(board_.RootPath("FILES/UPLOADS/kept.txt"), "kept");
    WriteBytes(board_.RootPath("FILES/UPLOADS/new.txt"), "new");
    // A FILES.BBS line that names NEW.TXT gives the description used when /FBBS is on.
    WriteBytes(board_.RootPath("FILES/UPLOADS/FILES.BBS"), "NEW.TXT Caf\xE9 menu\r\n");
    // kept.txt on disk keeps the KEPT.TXT record (the report shows a single removal), so only
    // OLD.TXT is removed.
    board_.WriteFileDatabase("UPLOADS", {{MakeFileRecord("KEPT.TXT", "Kept"), "kept"},
                                         {MakeFileRecord("OLD.TXT", "Ol\xE9"), "old"}});
  }

  // The file is parsed again on each call, so every check sees the report as it now stands.
  json Report() { return json::parse(ReadBytes(report_)); }

  ScopedEnvVar tmp_;
  std::string report_;
};

TEST_F(RunReportTest, AQuietRunsReportEqualsItsRunLogAndSummaryInUtf8) {
  ASSERT_EQ(Start({"--report", report_, "/Q", "/FBBS"}), ExitStatus::kDone) << errors_.str();
  json report = Report();
  EXPECT_EQ(report["format"], 1);
  EXPECT_EQ(report["mode"], "quiet");
  EXPECT_EQ(report["status"], 0);
  EXPECT_EQ(report["started"], "2007-03-01T14:05:09-05:00");
  ASSERT_EQ(report["databases"].size(), 1u);
  const json& uploads = report["databases"][0];
  EXPECT_EQ(uploads["name"], "UPLOADS");
  // A database that was worked on has a null skipped field.
  EXPECT_EQ(uploads["skipped"], nullptr);

  // The run log's entries, line for line, in the board's text turned to UTF-8.
  std::vector<std::string> from_report;
  for (const char* kind : {"removed", "added"}) {
    for (const json& file : uploads[kind]) {
      std::string name = file["file"];
      // resize pads or cuts the name to twelve characters, the width of the log's file column.
      name.resize(12, ' ');
      from_report.push_back(std::string(kind[0] == 'a' ? "Added..:  " : "Removed:  ") + name +
                            "  UPLOADS  - " + file["description"].get<std::string>());
    }
  }
  std::vector<std::string> logged;
  for (const std::string& line : Lines(RunLogEntries(), "\r\n")) {
    // Each log line is converted from the board's text to UTF-8 before comparison, which is how
    // the report stores descriptions.
    logged.push_back(BoardTextUtf8().Convert(line));
  }
  EXPECT_EQ(from_report, logged);
  EXPECT_EQ(uploads["added"][0]["description"], "Caf\xC3\xA9 menu");
  EXPECT_EQ(uploads["removed"][0]["description"], "Ol\xC3\xA9");
  EXPECT_EQ(report["totals"]["files_added"], 1);
  EXPECT_EQ(report["totals"]["files_removed"], 1);
  EXPECT_EQ(report["totals"]["failures"], 0);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            3);  // C, tmp and report.json
}

TEST_F(RunReportTest, FailuresBelongToTheirDatabaseAndFailTheStatus) {
  board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                         MakeDatabase("AWAY", "Q:\\FILES", "A")});
  EXPECT_EQ(Start({"--report", report_, "/Q"}), ExitStatus::kRunFailed);
  json report = Report();
  EXPECT_EQ(report["status"], 3);
  // AWAY's drive Q is not mapped. The database scan and the directory scan each record a failure
  // of their own.
  EXPECT_EQ(report["totals"]["failures"], 2);  // both scans meet it
  ASSERT_EQ(report["databases"].size(), 2u);
  const json& away = report["databases"][1];
  EXPECT_EQ(away["name"], "AWAY");
  ASSERT_EQ(away["failures"].size(), 2u);
  EXPECT_NE(away["failures"][0]["text"].get<std::string>().find("MARLWICK_DRIVE_Q"),
            std::string::npos);
  // Both failures belong to AWAY, none to the run as a whole.
  EXPECT_EQ(report["failures"].size(), 0u);
}

TEST_F(RunReportTest, PreviewAndWindowRunsReportTooAndAReportThatCannotBeWrittenFails) {
  EXPECT_EQ(Start({"--report", report_, "--dry-run"}), ExitStatus::kDone) << errors_.str();
  EXPECT_EQ(Report()["mode"], "preview");
  // The preview reports OLD.TXT as removed, yet the files and the database stay as they were.
  EXPECT_EQ(Report()["databases"][0]["removed"].size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(board_.RootPath("FILES/UPLOADS/new.txt")));
  EXPECT_EQ(Database("UPLOADS").size(), 2u);  // the preview changed nothing

  ASSERT_EQ(Start({"--report", report_}), ExitStatus::kWindowTakesOver);
  app_->Click(Control::cmdUpdate);
  EXPECT_EQ(Report()["mode"], "window");
  EXPECT_EQ(Report()["totals"]["files_added"], 1);
  // Each Update click writes its own report over the last. The second finds NEW.TXT already added
  // and reports no additions.
  app_->Click(Control::cmdUpdate);  // the next run replaces it
  EXPECT_EQ(Report()["totals"]["files_added"], 0);

  std::string nowhere = dir_.Sub("no/such/dir/report.json");
  // A report path whose directory does not exist fails the run and names that path.
  EXPECT_EQ(Start({"--report", nowhere, "/Q"}), ExitStatus::kRunFailed);
  EXPECT_NE(errors_.str().find("cannot write the run report " + nowhere), std::string::npos)
      << errors_.str();
}

}  // namespace
}  // namespace marlwick::testing_support
