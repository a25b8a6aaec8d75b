/*
 * These tests check PreviewEnv, an Env that wraps the default one between Begin and End. While
 * begun, writes, copies, deletes and replaces go under the preview directory, and reads through it
 * see those changes. The real board files keep every byte. Board directories passed to Begin as
 * work directories are mirrored under the preview directory. The real board's sharing locks still
 * show through. After End, every call passes straight to the wrapped Env.
 */
#include "shell/preview_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

class PreviewEnvTest : public ::testing::Test {
 protected:
  PreviewEnvTest() {
    std::filesystem::create_directories(dir_.Sub("preview"));
    std::filesystem::create_directories(dir_.Sub("board/TEMP"));
    WriteBytes(dir_.Sub("board/LIVE.DAT"), "live");
    WriteBytes(dir_.Sub("board/OLD.DAT"), "old");
    WriteBytes(dir_.Sub("board/TEMP/LEFT.DAT"), "left");
    // The test later expects files made in TEMP, the first work directory, under preview/work0.
    EXPECT_TRUE(env_.Begin(dir_.Sub("preview"), {dir_.Sub("board/TEMP")}).ok());
  }
  std::string Board(const std::string& name) const { return dir_.Sub("board/" + name); }
  // What the preview reads under a name; "(none)" for a file it does not see.
  std::string Seen(const std::string& name) {
    std::unique_ptr<File> file;
    std::string bytes;
    if (!env_.OpenFile(Board(name), Access::kRead, Share::kDenyNone, Disposition::kOpenExisting,
                       &file)
             .ok()) {
      return "(none)";
    }
    EXPECT_TRUE(file->ReadAt(0, 100, &bytes).ok());
    return bytes;
  }
  Status Write(const std::string& name, const std::string& bytes, Disposition disposition) {
    std::unique_ptr<File> file;
    Status s = env_.OpenFile(Board(name), Access::kWrite, Share::kDenyNone, disposition, &file);
    if (s.ok()) s = file->Append(bytes);
    // Close's status is returned only when both the open and the append succeeded. Otherwise the
    // first failure is returned.
    return s.ok() ? file->Close() : s;
  }
  // Every file under the board with its bytes.
  std::vector<std::string> BoardFiles() const {
    std::vector<std::string> files;
    // This reads the disk directly, not through env_, so it shows what the board really holds.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Sub("board"))) {
      if (entry.is_regular_file()) {
        files.push_back(entry.path().filename().string() + "=" + ReadBytes(entry.path().string()));
      }
    }
    // Sorting makes the comparison independent of the order the directory is walked in.
    std::sort(files.begin(), files.end());
    return files;
  }

  TempDir dir_;
  PreviewEnv env_{Env::Default()};
};

TEST_F(PreviewEnvTest, TheRunSeesItsWritesAndTheBoardKeepsEveryByte) {
  std::vector<std::string> before = BoardFiles();
  ASSERT_TRUE(Write("NEW.DAT", "new", Disposition::kOpenAlways).ok());
  ASSERT_TRUE(Write("LIVE.DAT", "+more", Disposition::kOpenExisting).ok());
  ASSERT_TRUE(Write("TEMP/WORK.DAT", "work", Disposition::kCreateAlways).ok());
  ASSERT_TRUE(Write("TEMP/LEFT.DAT", "+added", Disposition::kOpenAlways).ok());
  ASSERT_TRUE(env_.CopyFile(Board("LIVE.DAT"), Board("TEMP/COPY.DAT")).ok());
  ASSERT_TRUE(env_.DeleteFile(Board("OLD.DAT")).ok());
  std::filesystem::permissions(
      dir_.Sub("preview/work0/WORK.DAT"),
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // After the replace, LIVE.DAT reads "work" and TEMP/WORK.DAT is no longer seen, as the cases
  // below check.
  ASSERT_TRUE(env_.ReplaceFile(Board("TEMP/WORK.DAT"), Board("LIVE.DAT")).ok());

  struct Case {
    const char* name;
    const char* seen;
  } cases[] = {
      {"NEW.DAT", "new"},          {"LIVE.DAT", "work"},           {"OLD.DAT", "(none)"},
      {"TEMP/WORK.DAT", "(none)"}, {"TEMP/COPY.DAT", "live+more"}, {"TEMP/LEFT.DAT", "left+added"},
  };
  for (const Case& c : cases) EXPECT_EQ(Seen(c.name), c.seen) << c.name;
  std::vector<DirEntry> listed;
  ASSERT_TRUE(env_.FindFiles(Board("TEMP/*.*"), SearchFilter{}, &listed).ok());
  std::vector<std::string> names;
  for (const DirEntry& entry : listed) names.push_back(entry.name);
  // The listing merges the real LEFT.DAT with the preview's COPY.DAT. WORK.DAT is gone, because
  // the replace moved it.
  EXPECT_EQ(names, (std::vector<std::string>{"COPY.DAT", "LEFT.DAT"}));
  // A work directory is its mirror for the programs an archive command starts.
  std::string native;
  ASSERT_TRUE(env_.NativePath(Board("TEMP"), &native).ok());
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(native.rfind(dir_.Sub("preview"), 0), 0u) << native;
  // What it cannot place fails with a kind of its own.
  EXPECT_TRUE(env_.CreateDirectory(Board("SUB")).previewed());
  std::unique_ptr<InstanceLock> lock;
  EXPECT_TRUE(env_.AcquireInstanceLock(dir_.Sub("board"), &lock).previewed());

  EXPECT_EQ(BoardFiles(), before);
  env_.End();
  EXPECT_EQ(Seen("OLD.DAT"), "old");  // between previews everything passes
}

TEST_F(PreviewEnvTest, TheBoardsLocksShowAsTheRunWouldMeetThem) {
  std::unique_ptr<File> held;
  ASSERT_TRUE(Env::Default()
                  .OpenFile(Board("LIVE.DAT"), Access::kRead, Share::kDenyNone,
                            Disposition::kOpenExisting, &held)
                  .ok());
  WriteBytes(dir_.Sub("preview/WORK.DAT"), "work");
  std::filesystem::permissions(
      dir_.Sub("preview/WORK.DAT"),
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A read handle on the real LIVE.DAT makes both the replace and the delete report a sharing
  // violation through the preview.
  EXPECT_TRUE(
      env_.ReplaceFile(dir_.Sub("preview/WORK.DAT"), Board("LIVE.DAT")).sharing_violation());
  EXPECT_TRUE(env_.DeleteFile(Board("LIVE.DAT")).sharing_violation());
  held.reset();
  EXPECT_TRUE(env_.ReplaceFile(dir_.Sub("preview/WORK.DAT"), Board("LIVE.DAT")).ok());
  // Once the handle is closed, the replace succeeds in the preview, but the real file still holds
  // "live".
  EXPECT_EQ(ReadBytes(Board("LIVE.DAT")), "live");
}

}  // namespace
}  // namespace marlwick
