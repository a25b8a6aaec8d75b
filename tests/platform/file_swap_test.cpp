/*
 * Drives posix::ReplaceNativeFiles one callback call at a time. The swap calls a callback at each
 * step with the step kind, and a nonzero return injects a failure at that call. The tests use EIO
 * to fail one call, and separately take a flock on a live file during one call. UndisturbedSteps
 * records the step order of an undisturbed run, so every later run can target each call by index.
 * Reset must follow every run, because a swap consumes the WORK files.
 */
#include "platform/posix/file_swap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/posix/unique_fd.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using posix::NativeReplacement;
using posix::SwapStep;
using posix::UniqueFd;
using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// A record file and store in LIVE, their new versions in WORK, swapped store first as the
// move back does.
class FileSwapTest : public ::testing::Test {
 protected:
  // Each test starts from the same old and new contents.
  void SetUp() override { Reset(); }

  // Deletes and recreates both directories with all four files, so each iteration starts from the
  // same old/new state whatever the previous swap left.
  void Reset() {
    std::filesystem::remove_all(dir_.Sub("LIVE"));
    std::filesystem::remove_all(dir_.Sub("WORK"));
    std::filesystem::create_directories(dir_.Sub("LIVE"));
    std::filesystem::create_directories(dir_.Sub("WORK"));
    WriteBytes(Live("GAMES.DAT"), "old records");
    WriteBytes(Live("GAMES.BIN"), "old store");
    WriteBytes(Work("GAMES.DAT"), "new records");
    WriteBytes(Work("GAMES.BIN"), "new store");
  }
  std::string Live(const std::string& name) const { return dir_.Sub("LIVE/" + name); }
  std::string Work(const std::string& name) const { return dir_.Sub("WORK/" + name); }

  // The store is listed first. Each entry holds the native source and target plus backslash forms
  // of the same relative paths.
  std::vector<NativeReplacement> Pair() const {
    return {{Work("GAMES.BIN"), Live("GAMES.BIN"), "WORK\\GAMES.BIN", "LIVE\\GAMES.BIN"},
            {Work("GAMES.DAT"), Live("GAMES.DAT"), "WORK\\GAMES.DAT", "LIVE\\GAMES.DAT"}};
  }

  // "old", "new", or what a torn pair holds.
  std::string PairState() const {
    // Both files are read, so a torn pair is told apart from old and new and shown as "records /
    // store" in the failure output.
    std::string records = ReadBytes(Live("GAMES.DAT"));
    std::string store = ReadBytes(Live("GAMES.BIN"));
    if (records == "old records" && store == "old store") return "old";
    if (records == "new records" && store == "new store") return "new";
    return records + " / " + store;
  }

  // Sorted so the comparison does not depend on directory iteration order; dot files are listed
  // too, so any staged or kept leftover shows up.
  std::vector<std::string> LiveNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Sub("LIVE"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The steps of a swap that nothing disturbs, in order.
  std::vector<SwapStep> UndisturbedSteps() {
    std::vector<SwapStep> steps;
    // Records every step and returns 0, so nothing fails, then Reset undoes the completed swap.
    EXPECT_TRUE(posix::ReplaceNativeFiles(Pair(), [&](SwapStep step, const std::string&) {
                  steps.push_back(step);
                  return 0;
                }).ok());
    Reset();
    return steps;
  }

  TempDir dir_;
};

// Fails exactly one call with EIO and checks the outcome for that call's step kind. Failures at
// kStage, kFlushStaged, kLockLive or kRename leave the old pair and the sources. A failed kKeepOld
// is the only failure after which the swap still reports success. kFlushDirectory and
// kRemoveSource failures leave the new pair but report failure.
TEST_F(FileSwapTest, FailingAnyStepLeavesTheOldPairOrTheNewPair) {
  struct Outcome {
    const char* pair;
    bool sources_kept;
  };
  // A step without which the swap goes on is kKeepOld: only a later failed rename needs it.
  const std::map<SwapStep, Outcome> expected = {
      {SwapStep::kStage, {"old", true}},         {SwapStep::kFlushStaged, {"old", true}},
      {SwapStep::kLockLive, {"old", true}},      {SwapStep::kKeepOld, {"new", false}},
      {SwapStep::kRename, {"old", true}},        {SwapStep::kFlushDirectory, {"new", true}},
      {SwapStep::kRemoveSource, {"new", false}},
  };
  std::vector<SwapStep> steps = UndisturbedSteps();
  // A clean two-file swap makes 12 callback calls, and expected must have every step kind among
  // them or at() throws.
  ASSERT_EQ(steps.size(), 12u);
  for (size_t failing = 0; failing < steps.size(); ++failing) {
    SCOPED_TRACE("failing step call " + std::to_string(failing));
    size_t call = 0;
    Status s = posix::ReplaceNativeFiles(
        Pair(), [&](SwapStep, const std::string&) { return call++ == failing ? EIO : 0; });
    const Outcome& outcome = expected.at(steps[failing]);
    EXPECT_EQ(PairState(), outcome.pair);
    EXPECT_EQ(s.ok(), steps[failing] == SwapStep::kKeepOld);
    if (outcome.sources_kept) {
      EXPECT_TRUE(Exists(Work("GAMES.DAT")) && Exists(Work("GAMES.BIN")));
    }
    // Nothing staged or kept under a second name stays beside the targets.
    EXPECT_EQ(LiveNames(), (std::vector<std::string>{"GAMES.BIN", "GAMES.DAT"}));
    Reset();
  }
}

// For each live file and each call, opens that file and takes a shared non-blocking flock during
// the callback. If the lock was taken before any kRename, the swap must fail as a sharing
// violation with the old pair intact; otherwise it must complete. Each file must have at least one
// hold that stopped the swap.
TEST_F(FileSwapTest, AHoldTakenAtAnyStepStopsTheSwapOrIsRefused) {
  std::vector<SwapStep> steps = UndisturbedSteps();
  for (const char* held_file : {"GAMES.DAT", "GAMES.BIN"}) {
    int holds_that_stopped_the_swap = 0;
    for (size_t holding = 0; holding < steps.size(); ++holding) {
      SCOPED_TRACE(std::string(held_file) + " held from step call " + std::to_string(holding));
      UniqueFd holder;
      bool held_before_renames = false;
      bool renames_began = false;
      size_t call = 0;
      Status s = posix::ReplaceNativeFiles(Pair(), [&](SwapStep step, const std::string&) {
        renames_began = renames_began || step == SwapStep::kRename;
        if (call++ == holding) {
          holder.reset(open(Live(held_file).c_str(), O_RDONLY | O_CLOEXEC));
          // held_before_renames stays false when flock is refused. renames_began is updated before
          // this check, so a hold taken at the first kRename call counts as after.
          held_before_renames = flock(holder.get(), LOCK_SH | LOCK_NB) == 0 && !renames_began;
        }
        return 0;
      });
      if (held_before_renames) {
        ++holds_that_stopped_the_swap;
        EXPECT_TRUE(s.sharing_violation());
        EXPECT_EQ(PairState(), "old");
      } else {
        EXPECT_TRUE(s.ok());
        EXPECT_EQ(PairState(), "new");
      }
      EXPECT_EQ(LiveNames(), (std::vector<std::string>{"GAMES.BIN", "GAMES.DAT"}));
      // The holder is closed before Reset removes the directories.
      holder.reset();
      Reset();
    }
    EXPECT_GT(holds_that_stopped_the_swap, 0);
  }
}

// With the C: drive mapped to the temp directory through an environment variable, a board-path
// ReplaceFiles also clears leftovers in the target's directory. The staged and
// kept-under-second-name files go, a staged file under a live exclusive flock stays, and a file
// whose suffix differs stays.
TEST_F(FileSwapTest, LeftoversOfKilledSwapsGoWithTheNextSwapIntoTheirDirectory) {
  testing_support::ScopedEnvVar drive("MARLWICK_DRIVE_C", dir_.path());
  WriteBytes(Live(".GAMES.DAT.marlwick-new.Ab12Cd"), "staged by a killed run");
  WriteBytes(Live(".GAMES.BIN.marlwick-old.x9Y8z7"), "second name of an old store");
  WriteBytes(Live(".OTHER.DAT.marlwick-new.InUse1"), "staged by a swap still running");
  WriteBytes(Live(".GAMES.DAT.backup"), "the sysop's own");
  UniqueFd running(open(Live(".OTHER.DAT.marlwick-new.InUse1").c_str(), O_RDONLY | O_CLOEXEC));
  // An exclusive flock marks this staged file as belonging to a swap still running.
  ASSERT_EQ(flock(running.get(), LOCK_EX | LOCK_NB), 0);

  ASSERT_TRUE(Env::Default().ReplaceFiles({{"C:\\WORK\\GAMES.DAT", "C:\\LIVE\\GAMES.DAT"}}).ok());
  EXPECT_EQ(LiveNames(),
            (std::vector<std::string>{".GAMES.DAT.backup", ".OTHER.DAT.marlwick-new.InUse1",
                                      "GAMES.BIN", "GAMES.DAT"}));
}

}  // namespace
}  // namespace marlwick
