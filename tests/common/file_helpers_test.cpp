/*
 * Checks the DOS-style file helpers against a temporary directory mapped as drive C through
 * MARLWICK_DRIVE_C, so C:\BBS\GAME.ZIP finds game.zip on disk whatever the case. FaultEnv wraps
 * the default Env and fails chosen operations whose path matches a given name fragment, which lets
 * each test reach both outcomes. The tests cover existence checks with wildcards, creating,
 * deleting and moving files, reading whole files, taking the name from a path, long and short path
 * forms, and probing share locks.
 */
#include "common/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "platform/path_rules.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::Exists;
using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WriteBytes;

class FileHelpersTest : public ::testing::Test {
 protected:
  // drive_ needs dir_.path(), which works because dir_ is declared, and so built, first.
  FileHelpersTest() : drive_("MARLWICK_DRIVE_C", dir_.path()), env_(Env::Default()) {
    // Every test starts with a visible file, a hidden file and a subdirectory under BBS.
    WriteBytes(dir_.Sub("BBS/game.zip"), "zip");
    WriteBytes(dir_.Sub("BBS/.hidden"), "h");
    std::filesystem::create_directories(dir_.Sub("BBS/Sub"));
  }

  TempDir dir_;
  ScopedEnvVar drive_;
  FaultEnv env_;
};

TEST_F(FileHelpersTest, ExistenceTests) {
  // Outer spaces are ignored and a blank path finds nothing. With a wildcard, FileExists needs a
  // matching visible file, while in these cases DirExists is true when any visible entry matches;
  // .HIDDEN is found only by its exact name.
  struct Case {
    const char* path;
    bool file, dir;
  } cases[] = {
      {"C:\\BBS\\GAME.ZIP", true, false},
      {"  C:\\BBS\\GAME.ZIP  ", true, false},
      {"C:\\BBS\\SUB", false, true},
      {"C:\\BBS\\.HIDDEN", true, false},
      {"C:\\BBS\\*.ZIP", true, true},
      {"C:\\BBS\\.H*", false, false},
      {"C:\\BBS\\S*", false, true},
      {"C:\\BBS\\NONE.ZIP", false, false},
      {"", false, false},
      {"   ", false, false},
      {"C:\\NOWHERE\\*.*", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(env_, c.path), c.file) << c.path;
    EXPECT_EQ(DirExists(env_, c.path), c.dir) << c.path;
  }
  EXPECT_TRUE(FileExists(env_, "C:\\BBS\\GAME.ZIP", true));
}

TEST_F(FileHelpersTest, CreateEmptyFile) {
  WriteBytes(dir_.Sub("BBS/full.dat"), "content");
  // true empties an existing file; false leaves its content and still reports success.
  EXPECT_TRUE(CreateEmptyFile(env_, "C:\\BBS\\FULL.DAT", true));
  EXPECT_EQ(ReadBytes(dir_.Sub("BBS/full.dat")), "");
  WriteBytes(dir_.Sub("BBS/full.dat"), "content");
  EXPECT_TRUE(CreateEmptyFile(env_, "C:\\BBS\\FULL.DAT", false));
  EXPECT_EQ(ReadBytes(dir_.Sub("BBS/full.dat")), "content");
  EXPECT_TRUE(CreateEmptyFile(env_, "C:\\BBS\\NEW.DAT"));
  EXPECT_TRUE(Exists(dir_.Sub("BBS/NEW.DAT")));
  // A missing parent directory, a blank path or a refused open each give false.
  EXPECT_FALSE(CreateEmptyFile(env_, "C:\\MISSING\\NEW.DAT"));
  EXPECT_FALSE(CreateEmptyFile(env_, "  "));
  env_.Fail(Op::kOpenFile, "DENIED", FaultEnv::Denied());
  EXPECT_FALSE(CreateEmptyFile(env_, "C:\\BBS\\DENIED.DAT"));
}

TEST_F(FileHelpersTest, DeleteByNameAndPattern) {
  // A missing file or an empty path counts as success.
  EXPECT_TRUE(DeleteFileIfExists(env_, "C:\\BBS\\MISSING.ZIP"));
  EXPECT_TRUE(DeleteFileIfExists(env_, ""));
  WriteBytes(dir_.Sub("BBS/b.txt"), "b");
  EXPECT_TRUE(DeleteFileIfExists(env_, "C:\\BBS\\*.*"));
  EXPECT_FALSE(Exists(dir_.Sub("BBS/game.zip")));
  EXPECT_FALSE(Exists(dir_.Sub("BBS/b.txt")));
  EXPECT_TRUE(Exists(dir_.Sub("BBS/.hidden")));  // hidden files are not matched
  EXPECT_TRUE(Exists(dir_.Sub("BBS/Sub")));
}

TEST_F(FileHelpersTest, DeleteByPatternStopsAtTheFirstFailure) {
  WriteBytes(dir_.Sub("BBS/a.txt"), "a");
  WriteBytes(dir_.Sub("BBS/c.txt"), "c");
  env_.Fail(Op::kDeleteFile, "game.zip", FaultEnv::Denied());
  // The refused delete of game.zip makes the pattern delete return false, and what was deleted
  // earlier stays deleted.
  EXPECT_FALSE(DeleteFileIfExists(env_, "C:\\BBS\\*.*"));
  EXPECT_FALSE(Exists(dir_.Sub("BBS/a.txt")));  // deleted before the failure
  EXPECT_TRUE(Exists(dir_.Sub("BBS/game.zip")));
}

TEST_F(FileHelpersTest, MoveFile) {
  WriteBytes(dir_.Sub("BBS/target.dat"), "old");
  WriteBytes(dir_.Sub("BBS/source.dat"), "new");
  EXPECT_TRUE(MoveFile(env_, "C:\\BBS\\SOURCE.DAT", "C:\\BBS\\TARGET.DAT"));
  EXPECT_EQ(ReadBytes(dir_.Sub("BBS/target.dat")), "new");
  EXPECT_FALSE(Exists(dir_.Sub("BBS/source.dat")));
  // With the source gone the move fails and the target keeps the first move's content.
  EXPECT_FALSE(MoveFile(env_, "C:\\BBS\\SOURCE.DAT", "C:\\BBS\\TARGET.DAT"));
  EXPECT_EQ(ReadBytes(dir_.Sub("BBS/target.dat")), "new");
  WriteBytes(dir_.Sub("BBS/source.dat"), "newer");
  env_.Fail(Op::kReplaceFile, "SOURCE", FaultEnv::Denied());
  // A refused replace leaves the source with its new content.
  EXPECT_FALSE(MoveFile(env_, "C:\\BBS\\SOURCE.DAT", "C:\\BBS\\TARGET.DAT"));
  EXPECT_EQ(ReadBytes(dir_.Sub("BBS/source.dat")), "newer");
}

TEST_F(FileHelpersTest, ReadFileTextReadsOnlyWhatNobodyHolds) {
  WriteBytes(dir_.Sub("BBS/text.txt"), std::string("a\0b\xFF", 4));
  // The bytes come back unchanged, NUL and 0xFF included.
  EXPECT_EQ(ReadFileText(env_, "C:\\BBS\\TEXT.TXT"), std::string("a\0b\xFF", 4));
  WriteBytes(dir_.Sub("BBS/empty.txt"), "");
  EXPECT_EQ(ReadFileText(env_, "C:\\BBS\\EMPTY.TXT"), "");
  // A missing file gives an empty string, the same as an empty file.
  EXPECT_EQ(ReadFileText(env_, "C:\\BBS\\MISSING.TXT"), "");
  EXPECT_FALSE(Exists(dir_.Sub("BBS/MISSING.TXT")));
  std::unique_ptr<File> writer;
  // While this writer holds the file, even with no sharing denied, ReadFileText returns an empty
  // string.
  ASSERT_TRUE(env_.OpenFile("C:\\BBS\\TEXT.TXT", Access::kWrite, Share::kDenyNone,
                            Disposition::kOpenExisting, &writer)
                  .ok());
  EXPECT_EQ(ReadFileText(env_, "C:\\BBS\\TEXT.TXT"), "");
}

TEST_F(FileHelpersTest, PathNames) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{"C:\\FILES\\GAME.ZIP", "GAME.ZIP"},
               {"C:\\FILES\\", ""},
               {"GAME.ZIP ", "GAME.ZIP"},
               {"/srv/bbs/game.zip", "game.zip"},
               {"", ""},
               {"C:\\A\\ B.ZIP", "B.ZIP"}};
  // Either slash ends the directory part, outer spaces are dropped from the name, and a path
  // ending in a separator gives an empty name.
  for (const Case& c : cases) EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << c.path;
}

TEST_F(FileHelpersTest, LongAndShortForms) {
  WriteBytes(dir_.Sub("BBS/Long Directory/Some File.zip"), "");
  std::string short_dir = ShortNameAlias("Long Directory", 0);
  // The short alias is expanded and each component takes its case on disk.
  EXPECT_EQ(GetLongPath(env_, "C:\\BBS\\" + short_dir + "\\SOME FILE.ZIP"),
            "C:\\BBS\\Long Directory\\Some File.zip");
  EXPECT_EQ(GetLongPath(env_, "C:\\BBS\\MISSING\\X.ZIP"), "");
  {
    ScopedCurrentDir in_drive(dir_.path());  // a relative path stays relative
    // The lower-case bbs comes back as BBS, the case on disk.
    EXPECT_EQ(GetLongPath(env_, "bbs\\" + short_dir + "\\SOME FILE.ZIP"),
              "BBS\\Long Directory\\Some File.zip");
  }
  // A native path with forward slashes has its components' case corrected the same way.
  EXPECT_EQ(GetLongPath(env_, dir_.Sub("bbs/GAME.ZIP")), dir_.path() + "/BBS/game.zip");
  std::string short_path = GetShortPath(env_, "C:\\BBS\\Long Directory\\Some File.zip");
  // Only the final name is compared, against the alias of the file's long name.
  EXPECT_EQ(GetFileNameFromPath(short_path), ShortNameAlias("Some File.zip", 0));
  EXPECT_EQ(GetShortPath(env_, "C:\\BBS\\NOPE.ZIP"), "");
}

TEST_F(FileHelpersTest, IsFileLocked) {
  // No holder, or no file at all, counts as unlocked.
  EXPECT_FALSE(IsFileLocked(env_, "C:\\BBS\\GAME.ZIP"));
  EXPECT_FALSE(IsFileLocked(env_, "C:\\BBS\\MISSING.ZIP"));
  struct Case {
    Share holder;
    const char* mode;
    bool locked;
  } cases[] = {
      // An ordinary (shared) holder excludes only the probe that denies everything.
      {Share::kDenyNone, "", true},           {Share::kDenyNone, "READ WRITE", true},
      {Share::kDenyNone, "nonsense", true},   {Share::kDenyNone, "READ", false},
      {Share::kDenyNone, "write", false},     {Share::kDenyReadWrite, "READ", true},
      {Share::kDenyReadWrite, "WRITE", true}, {Share::kDenyReadWrite, "", true},
  };
  for (const Case& c : cases) {
    // The holder closes at the end of each pass, so every case starts with exactly one read
    // holder.
    std::unique_ptr<File> holder;
    ASSERT_TRUE(env_.OpenFile("C:\\BBS\\GAME.ZIP", Access::kRead, c.holder,
                              Disposition::kOpenExisting, &holder)
                    .ok());
    // Empty, READ WRITE and unknown mode text act as a probe that denies both, which any holder
    // blocks; READ and write alone pass a deny-none holder.
    EXPECT_EQ(IsFileLocked(env_, "C:\\BBS\\GAME.ZIP", c.mode), c.locked) << c.mode;
  }
  // With the last holder closed, the default probe finds the file free.
  EXPECT_FALSE(IsFileLocked(env_, "C:\\BBS\\GAME.ZIP"));
  env_.Fail(Op::kOpenFile, "GAME", FaultEnv::Denied());  // a read-only file refuses the probe
  EXPECT_TRUE(IsFileLocked(env_, "C:\\BBS\\GAME.ZIP"));
}

}  // namespace
}  // namespace marlwick
