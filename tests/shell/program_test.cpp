#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "shell/sync_fixture.h"
#include "support/wait.h"

namespace marlwick::testing_support {
namespace {

class ProgramTest : public SyncTest {
 protected:
  ProgramTest() {
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES"), "A")});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    WriteBytes(board_.RootPath("FILES/new.zip"), "PK");
  }
};

TEST_F(ProgramTest, QuietRunPrintsNothingAndSucceeds) {
  Outcome outcome = RunProgram("/Q");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "");
  EXPECT_NE(ReadBytes(Home("MARLWICK.LOG")).find("Added..:  NEW.ZIP       UPLOADS  - new.zip"),
            std::string::npos);
  EXPECT_EQ(Database("UPLOADS").size(), 1u);
}

TEST_F(ProgramTest, ExitStatusTellsTheSchedulerWhatHappened) {
  EXPECT_EQ(RunProgram("/VERSION /Q").output, "Marlwick\n\n1.7.070301\n");
  // A cron line without /Q is seen, not reported as success.
  Outcome no_terminal = RunProgram("/FBBS");
  EXPECT_EQ(no_terminal.status, 4);
  EXPECT_NE(no_terminal.output.find("/Q"), std::string::npos);
  EXPECT_FALSE(Exists(Home("MARLWICK.LOG")));
  // A run whose own steps fail names the error log.
  std::filesystem::create_directories(Data("STATKELB.DAT"));
  Outcome failed = RunProgram("/Q");
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(failed.output, "marlwick: the run could not finish its own steps; BRDERROR.LOG in " +
                               std::filesystem::canonical(Home("")).string() + " says why\n");
  EXPECT_NE(ReadBytes(Home("BRDERROR.LOG")).find("UpdateFiles"), std::string::npos);
  std::filesystem::remove(Home("BRDERROR.LOG"));
  // Without SYSPATHS.CFG the line says where the program looked and what to do.
  std::filesystem::remove(Home("SYSPATHS.CFG"));
  Outcome missing = RunProgram("/Q");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "marlwick: no SYSPATHS.CFG in " +
                                std::filesystem::canonical(Home("")).string() +
                                "; start marlwick in the board's home directory or name it "
                                "with -C DIR\n");
  EXPECT_FALSE(Exists(Home("BRDERROR.LOG")));
}

TEST_F(ProgramTest, ConsoleConventions) {
  std::string home = std::filesystem::canonical(Home("")).string();
  // -C names the board from anywhere; a missing directory ends as a missing board does.
  Outcome elsewhere = RunProgram("-C " + home + " /Q", "cd / &&");
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;
  EXPECT_EQ(elsewhere.output, "");
  EXPECT_EQ(Database("UPLOADS").size(), 1u);
  Outcome nowhere = RunProgram("-C " + home + "/NOWHERE /Q", "cd / &&");
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.output.rfind(
                "marlwick: cannot change to the board's home directory " + home + "/NOWHERE: ", 0),
            0u)
      << nowhere.output;

  // An unknown word is named once and changes nothing else.
  Outcome typo = RunProgram("--quit /Q /HATHC=0");
  EXPECT_EQ(typo.status, 0);
  EXPECT_EQ(typo.output,
            "marlwick: unknown switch ignored: --quit\n"
            "marlwick: unknown switch ignored: /HATHC=0\n");

  // Help and version answer from any directory, and beside a running copy; the board's own
  // /? keeps its place after the single-instance check.
  std::unique_ptr<InstanceLock> running;
  ASSERT_TRUE(Env::Default().AcquireInstanceLock(".", &running).ok());
  Outcome help = RunProgram("--help", "cd / &&");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: marlwick [-C DIR]", 0), 0u) << help.output;
  for (const char* expected :
       {"/ID, /IMPORTDESC         Import File Description (default: on)",
        "/DO, /DELOFFLINE         Delete Missing Offline Files (default: off)", "MARLWICK_DRIVE_X",
        "128 + n"}) {
    EXPECT_NE(help.output.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(RunProgram("-h").output, help.output);
  EXPECT_EQ(RunProgram("-V /Q").output, "marlwick 1.7.070301\n");
  EXPECT_EQ(RunProgram("--version").status, 0);
  EXPECT_EQ(RunProgram("/?").status, 2);
}

// A quiet run started in the background, in the current directory.
pid_t StartQuietRun() {
  std::string binary = MARLWICK_BINARY;
  char* argv[] = {binary.data(), const_cast<char*>("/Q"), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

TEST_F(ProgramTest, OneCopyPerBoardAndStopSignalsEndARunAtOnce) {
  board_.WriteFileDatabase("UPLOADS", {{MakeFileRecord("NEW.ZIP", "kept"), "kept text"}});
  // An archiver that hangs on the first new archive keeps the run busy; a run that waited
  // for it would find the mark it leaves.
  WriteBytes(Home("ARCS.CFG"), "504B\r\nZIP\r\n-\r\nsleep 30; touch '" + Home("LATE") +
                                   "'; true %1 %2 %3\r\n-\r\n-\r\n\r\n");
  WriteBytes(board_.RootPath("FILES/HANG.ZIP"), "PK FILE_ID.DIZ");
  pid_t run = StartQuietRun();
  ASSERT_GT(run, 0);
  ASSERT_TRUE(WaitUntil([&] { return Exists(Home("MARLW.BAT")); }));

  // Another start on this board, by another environment, is refused at once.
  Outcome second = RunProgram("/Q",
                              "env -i PATH=/usr/bin:/bin HOME=/nonexistent TMPDIR=/var/tmp "
                              "XDG_RUNTIME_DIR=/nonexistent MARLWICK_DRIVE_C=" +
                                  dir_.Sub("C"));
  EXPECT_EQ(second.status, 2);
  EXPECT_EQ(second.output, "");
  // Another board runs beside it.
  TempDir other_dir;
  std::filesystem::create_directories(other_dir.Sub("BBS"));
  BoardWriter other(other_dir.Sub("BBS"), "D:\\BBS");
  other.WriteEmptyBoard();
  Outcome beside = RunProgram(
      "/Q", "cd " + other.Path(BoardDir::kHome, "") + " && MARLWICK_DRIVE_D=" + other_dir.path());
  EXPECT_EQ(beside.status, 0) << beside.output;

  kill(run, SIGTERM);
  int raw = 0;
  waitpid(run, &raw, 0);
  EXPECT_FALSE(Exists(Home("LATE")));  // ended without waiting for the archiver
  // Nothing of the ended extraction stays behind.
  EXPECT_FALSE(Exists(Home("MARLW.BAT")));
  EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, "FILE_ID.DIZ")));
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
  // The database is whole; the archive being described was left for the next run.
  std::vector<FileEntry> uploads = Database("UPLOADS");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].record.Text(FileRecordLayout::kFileName), "NEW.ZIP");
  EXPECT_EQ(uploads[0].description, "kept text");
  EXPECT_TRUE(Exists(Home("MARLWICK.LOG")));  // the run still ended as a run ends
}

}  // namespace
}  // namespace marlwick::testing_support
