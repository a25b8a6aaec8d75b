#include "shell/preview_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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
    std::filesystem::create_directories(dir_.Sub("board"));
    WriteBytes(dir_.Sub("board/LIVE.DAT"), "live");
    WriteBytes(dir_.Sub("preview/WORK.DAT"), "work");
    env_.Begin(dir_.Sub("preview"));
  }
  std::string Board(const std::string& name) const { return dir_.Sub("board/" + name); }
  std::string Own(const std::string& name) const { return dir_.Sub("preview/" + name); }

  TempDir dir_;
  PreviewEnv env_{Env::Default()};
};

TEST_F(PreviewEnvTest, WritesOutsideItsDirectoryFailWithTheirOwnKind) {
  std::unique_ptr<File> file;
  std::unique_ptr<RunningBatch> batch;
  std::string made;
  struct Case {
    const char* call;
    std::function<Status()> write;
  } cases[] = {
      {"create", [&] {
         return env_.OpenFile(Board("NEW.DAT"), Access::kWrite, Share::kDenyNone,
                              Disposition::kOpenAlways, &file);
       }},
      {"empty", [&] {
         return env_.OpenFile(Board("LIVE.DAT"), Access::kWrite, Share::kDenyNone,
                              Disposition::kCreateAlways, &file);
       }},
      {"write", [&] {
         Status s = env_.OpenFile(Board("LIVE.DAT"), Access::kReadWrite, Share::kDenyReadWrite,
                                  Disposition::kOpenExisting, &file);
         return s.ok() ? file->WriteAt(0, "changed") : s;
       }},
      {"copy", [&] { return env_.CopyFile(Own("WORK.DAT"), Board("LIVE.DAT")); }},
      {"delete", [&] { return env_.DeleteFile(Board("LIVE.DAT")); }},
      {"replace", [&] { return env_.ReplaceFile(Own("WORK.DAT"), Board("LIVE.DAT")); }},
      {"directory", [&] { return env_.CreateDirectory(Board("SUB")); }},
      {"temporary file", [&] { return env_.CreateUniqueTempFile(Board(""), "t", &made); }},
      {"batch", [&] { return env_.StartBatch(Board("LIVE.DAT"), &batch); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Status s = c.write();
    EXPECT_TRUE(s.previewed()) << s.message();
    EXPECT_NE(s.message().find(dir_.Sub("board")), std::string::npos) << s.message();
    file.reset();
  }
  EXPECT_EQ(ReadBytes(Board("LIVE.DAT")), "live");
  EXPECT_FALSE(std::filesystem::exists(Board("NEW.DAT")));
  EXPECT_FALSE(std::filesystem::exists(Board("SUB")));
  EXPECT_EQ(std::filesystem::directory_iterator(dir_.Sub("board"))->path().filename(),
            "LIVE.DAT");
  // In its own directory the preview writes as a run does.
  ASSERT_TRUE(env_.CopyFile(Board("LIVE.DAT"), Own("COPY.DAT")).ok());
  EXPECT_EQ(ReadBytes(Own("COPY.DAT")), "live");
  EXPECT_TRUE(env_.DeleteFile(Own("COPY.DAT")).ok());
  // Between previews everything passes.
  env_.End();
  EXPECT_TRUE(env_.ReplaceFile(Own("WORK.DAT"), Board("LIVE.DAT")).ok());
  EXPECT_EQ(ReadBytes(Board("LIVE.DAT")), "work");
}

TEST_F(PreviewEnvTest, TheBoardsLocksShowAsTheRunWouldMeetThem) {
  std::unique_ptr<File> held, probe;
  ASSERT_TRUE(Env::Default()
                  .OpenFile(Board("LIVE.DAT"), Access::kRead, Share::kDenyNone,
                            Disposition::kOpenExisting, &held)
                  .ok());
  EXPECT_TRUE(env_.OpenFile(Board("LIVE.DAT"), Access::kReadWrite, Share::kDenyReadWrite,
                            Disposition::kOpenExisting, &probe)
                  .sharing_violation());
  held.reset();
  EXPECT_TRUE(env_.OpenFile(Board("LIVE.DAT"), Access::kReadWrite, Share::kDenyReadWrite,
                            Disposition::kOpenExisting, &probe)
                  .ok());
}

}  // namespace
}  // namespace marlwick
