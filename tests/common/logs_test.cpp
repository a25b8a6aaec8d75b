/*
 * Tests the writers of the error log (BRDERROR.LOG) and the run log (MARLWICK.LOG) in a temporary
 * folder, with a fixed clock and an environment that can be told to fail chosen operations. Each
 * test compares the log files' exact bytes, so the field order, padding and CRLF line ends are all
 * checked. The error-log cases also cover a log that cannot be written and a trapped failure. The
 * run-log cases also cover the header written when the log is new and a run-log failure that is
 * recorded in the error log.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/error_log.h"
#include "common/run_log.h"
#include "common/trap.h"
#include "support/context_in_temp_dir.h"
#include "support/counting_pump.h"
#include "support/fault_env.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::ContextInTempDir;
using testing_support::FaultEnv;
using testing_support::March1st2007;
using testing_support::Op;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

class LogsTest : public ::testing::Test, public ContextInTempDir {
 protected:
  LogsTest() {
    // The fixed moment gives every expected line its "Thu 2007-03-01 14:05:09" time stamp.
    env_.SetNow(March1st2007());
    env_.SetExecutablePath("/opt/bbs/Marlwick.exe");
    // The trailing spaces mean the writers must trim the home path, since the tests read the logs
    // straight from the temporary folder.
    context_.SysPaths.HomePath = dir_.path() + "       ";
  }

  std::string ErrorLog() { return ReadBytes(dir_.Sub("BRDERROR.LOG")); }
  std::string RunLog() { return ReadBytes(dir_.Sub("MARLWICK.LOG")); }
};

// The version is followed by two spaces before the module; module, procedure and message appear
// trimmed.
constexpr char kLine1[] =
    "Thu 2007-03-01 14:05:09 Marlwick v1.7.070301  modMarlwick UpdateFiles - Permission denied\r\n";

TEST_F(LogsTest, ErrorLineFormatTrimsAllButTheVersion) {
  LogError(env_, " UpdateFiles ", "1.7.070301", " modMarlwick", "Permission denied  ", "");
  EXPECT_EQ(ErrorLog(), kLine1);
  // The padded file name still reaches BRDERROR.LOG, as the empty one above did; the version " v "
  // keeps its spaces, giving "v v " before the two-space gap.
  LogError(env_, "GetSeqNum", " v ", "modHOLT", "x", "  BRDERROR.LOG ");
  EXPECT_EQ(ErrorLog(), std::string(kLine1) +
                            "Thu 2007-03-01 14:05:09 Marlwick v v   modHOLT GetSeqNum - x\r\n");
}

TEST_F(LogsTest, ErrorLogThatCannotBeWrittenLosesTheLineQuietly) {
  // First case: the open is refused, and LogError must return without raising.
  env_.Fail(Op::kOpenFile, "BRDERROR", FaultEnv::Denied());
  LogError(env_, "UpdateFiles", "1.7.070301", "modMarlwick", "x", "BRDERROR.LOG");
  std::unique_ptr<File> holder;
  env_.ClearFailures();
  WriteBytes(dir_.Sub("BRDERROR.LOG"), "");
  // Second case: the file exists but is held with deny-read-write sharing, so the writer cannot
  // open it either.
  ASSERT_TRUE(env_.OpenFile("BRDERROR.LOG", Access::kRead, Share::kDenyReadWrite,
                            Disposition::kOpenExisting, &holder)
                  .ok());
  LogError(env_, "UpdateFiles", "1.7.070301", "modMarlwick", "x", "BRDERROR.LOG");
  // The hold is released so the file can be read back; both lines must be gone.
  holder.reset();
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(LogsTest, TrapLogsOneLineAndReturnsNormally) {
  int result = 0;
  // The failure is thrown after result becomes 1, so result stays 1, and the trap must log it and
  // return normally.
  TrapAndLog(context_, "UpdateFiles", "modMarlwick", [&] {
    result = 1;
    ThrowIfFailed(FaultEnv::Denied());
    result = 2;
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ErrorLog(), kLine1);
  // A body that throws nothing adds no line.
  TrapAndLog(context_, "GetUser", "modHOLT", [] {});
  EXPECT_EQ(ErrorLog(), kLine1);
}

constexpr char kHeader[] =
    "Marlwick Log - Thu Mar 01, 2007 14:05:09 -0500\r\n"
    "-------------------------------------------------------------------------------\r\n"
    "          Filename      Database   Description\r\n"
    "-------------------------------------------------------------------------------\r\n";

TEST_F(LogsTest, RunLogHeaderAndColumns) {
  // True writes "Added..", false "Removed"; names are trimmed, upper-cased and cut to 12
  // characters (database to 8), while the description is only trimmed.
  MarlwickLog(context_, "GAME.ZIP", "uploads", "A fine game", true);
  MarlwickLog(context_, " longfilename.zip ", "VERYLONGDBNAME", "  Kept Case  ", false);
  MarlwickLog(context_, "*.*", "GAMES", "C:\\BBS\\GAMES", false);
  MarlwickLog(context_, "", "", "only a description", false);
  EXPECT_EQ(RunLog(), std::string(kHeader) +
                          "Added..:  GAME.ZIP      UPLOADS  - A fine game\r\n"
                          "Removed:  LONGFILENAME  VERYLONG - Kept Case\r\n"
                          "Removed:  *.*           GAMES    - C:\\BBS\\GAMES\r\n"
                          "Removed:                         - only a description\r\n");
}

TEST_F(LogsTest, EmptyCallOnlyMakesSureTheLogExists) {
  // With every field empty, a missing log is created holding just the header.
  MarlwickLog(context_, "", "", "", false);
  EXPECT_EQ(RunLog(), kHeader);
  WriteBytes(dir_.Sub("MARLWICK.LOG"), "kept");
  // An existing log is left untouched when the fields are blank.
  MarlwickLog(context_, " ", " ", "", false);
  EXPECT_EQ(RunLog(), "kept");
}

TEST_F(LogsTest, RunLogFailureGoesToTheErrorLog) {
  env_.Fail(Op::kOpenFile, "MARLWICK", FaultEnv::Denied());
  MarlwickLog(context_, "GAME.ZIP", "UPLOADS", "x", true);
  EXPECT_EQ(ErrorLog(),
            "Thu 2007-03-01 14:05:09 Marlwick v1.7.070301  modMarlwick MarlwickLog - "
            "Permission denied\r\n");
  context_.SysPaths.HomePath = "   ";  // a blank home names nothing: logged, nothing written
  env_.ClearFailures();
  MarlwickLog(context_, "GAME.ZIP", "UPLOADS", "x", true);
  // The line from the blank home path names the open step, and its "Path not found" must come
  // after that name.
  size_t line = ErrorLog().find("MarlwickLog - open");
  EXPECT_NE(line, std::string::npos) << ErrorLog();
  EXPECT_NE(ErrorLog().find("Path not found", line), std::string::npos) << ErrorLog();
}

}  // namespace
}  // namespace marlwick
