#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "shell/sync_fixture.h"

namespace marlwick::testing_support {
namespace {

struct Outcome {
  int status;
  std::string output;
};

// Runs the built program in the current directory, the way a scheduler would.
Outcome RunProgram(const std::string& arguments) {
  std::string command = std::string(MARLWICK_BINARY) + " " + arguments + " 2>&1";
  Outcome outcome{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    outcome.output.append(buffer, got);
  }
  int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

class ProgramTest : public SyncTest {
 protected:
  ProgramTest() {
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES"), "A")});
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
  std::filesystem::remove(Home("SYSPATHS.CFG"));
  Outcome missing = RunProgram("/Q");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "");
  EXPECT_FALSE(Exists(Home("BRDERROR.LOG")));
}

}  // namespace
}  // namespace marlwick::testing_support
