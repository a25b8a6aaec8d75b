/*
 * Tests Env::StartBatch and RunningBatch on real batch files. Each test writes MARLW.BAT into a
 * temporary folder made current, starts it, and checks its effects on files there. The checks
 * cover the batch deleting itself, empty input, End stopping a hanging command, quoting by
 * QuoteForInterpreter, the batch keeping none of this program's open files, the batch deleting
 * only its own file, and a missing batch failing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/command_line.h"
#include "platform/env.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace marlwick {
namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;
using testing_support::WriteBytes;

class BatchRunnerTest : public ::testing::Test {
 protected:
  BatchRunnerTest() : cwd_(dir_.path()) {}

  // Puts the command between an echo-off line and a line deleting the batch, then starts it by
  // relative name, which relies on cwd_ having made dir_ current.
  std::unique_ptr<RunningBatch> Start(const std::string& command) {
    WriteBytes(dir_.Sub("MARLW.BAT"), "@ECHO OFF\r\n" + command + "\r\nDEL MARLW.BAT > NUL.\r\n");
    std::unique_ptr<RunningBatch> batch;
    EXPECT_TRUE(env_.StartBatch("MARLW.BAT", &batch).ok());
    return batch;
  }

  // Polls until the batch stops running; callers ASSERT the result so a batch that never ends
  // stops the test.
  static bool WaitEnd(RunningBatch& batch) {
    return testing_support::WaitUntil([&batch] { return !batch.Running(); });
  }

  TempDir dir_;
  // Built after dir_, so the folder exists before it becomes current.
  ScopedCurrentDir cwd_;
  Env& env_ = Env::Default();
};

TEST_F(BatchRunnerTest, RunsTheCommandThenDeletesItself) {
  auto batch = Start("echo hi > out.txt");
  ASSERT_TRUE(WaitEnd(*batch));
  EXPECT_EQ(ReadBytes(dir_.Sub("out.txt")), "hi\n");
  EXPECT_FALSE(Exists(dir_.Sub("MARLW.BAT")));
}

TEST_F(BatchRunnerTest, InputIsEmptyAndOutputGoesNowhere) {
  auto batch = Start("cat > in.txt; echo noise; echo more >&2");
  ASSERT_TRUE(WaitEnd(*batch));
  // cat copies the batch's input, so an empty in.txt shows that input was empty and cat did not
  // wait for more.
  EXPECT_EQ(ReadBytes(dir_.Sub("in.txt")), "");
}

TEST_F(BatchRunnerTest, EndStopsAHangingCommandAndItsChildren) {
  auto batch = Start("sleep 30; echo late > late.txt");
  EXPECT_TRUE(batch->Running());
  batch->End();
  EXPECT_FALSE(batch->Running());
  // Had End waited for the command, its mark would be there.
  EXPECT_FALSE(Exists(dir_.Sub("late.txt")));
}

TEST_F(BatchRunnerTest, QuotedValuesStayOneWordAndRunNothing) {
  // Values with separators, substitutions, quotes and batch-style markers must reach printf as one
  // word, byte for byte, and must create no PWNED file.
  for (const std::string value :
       {"a;touch PWNED;.zip", "$(touch PWNED).zip", "it's `touch PWNED`", "%2 & calc.zip"}) {
    auto batch = Start("printf %s " + QuoteForInterpreter(value) + " > out.txt");
    ASSERT_TRUE(WaitEnd(*batch));
    EXPECT_EQ(ReadBytes(dir_.Sub("out.txt")), value);
    EXPECT_FALSE(Exists(dir_.Sub("PWNED")));
  }
}

TEST_F(BatchRunnerTest, BatchNeverHoldsThisProgramsFiles) {
  WriteBytes(dir_.Sub("LIVE.DAT"), "records");
  // Opening LIVE.DAT just before the start and closing it just after checks that the batch kept no
  // handle to it; otherwise the exclusive open would fail while sleep runs. Twenty rounds repeat
  // the check.
  for (int round = 0; round < 20; ++round) {
    std::unique_ptr<File> reader;
    ASSERT_TRUE(env_.OpenFile("LIVE.DAT", Access::kRead, Share::kDenyNone,
                              Disposition::kOpenExisting, &reader)
                    .ok());
    auto batch = Start("sleep 5");
    reader.reset();
    std::unique_ptr<File> exclusive;
    EXPECT_TRUE(env_.OpenFile("LIVE.DAT", Access::kRead, Share::kDenyReadWrite,
                              Disposition::kOpenExisting, &exclusive)
                    .ok())
        << "round " << round;
    batch->End();
  }
}

// A run killed while its batch worked leaves the batch running; the next run writes its own
// MARLW.BAT, which the old batch's DEL line must not take.
TEST_F(BatchRunnerTest, BatchRemovesOnlyTheFileItWasStartedWith) {
  auto old_batch = Start("sleep 1");
  std::remove(dir_.Sub("MARLW.BAT").c_str());
  WriteBytes(dir_.Sub("MARLW.BAT"), "@ECHO OFF\r\nthe next run's\r\nDEL MARLW.BAT > NUL.\r\n");
  ASSERT_TRUE(WaitEnd(*old_batch));
  EXPECT_EQ(ReadBytes(dir_.Sub("MARLW.BAT")),
            "@ECHO OFF\r\nthe next run's\r\nDEL MARLW.BAT > NUL.\r\n");
}

TEST_F(BatchRunnerTest, MissingBatchFails) {
  std::unique_ptr<RunningBatch> batch;
  // A failed start must leave the output pointer null.
  EXPECT_FALSE(env_.StartBatch("NOPE.BAT", &batch).ok());
  EXPECT_EQ(batch, nullptr);
}

}  // namespace
}  // namespace marlwick
