/*
 * Exercises the Windows side of Env against a real temporary directory: the board's watcher
 * channel, process ownership checks, files held open by another process, 8.3 short names, drive
 * roots, and batch files run through cmd.exe. The sharing test starts this same test binary again
 * with MARLWICK_TEST_HOLD set and a filter, so the child runs only Win32HolderProcess. Parent and
 * child coordinate through ".ready" and ".release" marker files placed beside the held file. Each
 * fixture test gets its own TempDir, and At joins names onto it with a backslash.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/file_helpers.h"
#include "platform/command_line.h"
#include "platform/env.h"
#include "platform/path_rules.h"
#include "platform/win32/board_channel.h"
#include "platform/win32/file_search.h"
#include "platform/win32/process_user.h"
#include "platform/win32/windows_api.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace marlwick {
namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDir;
using testing_support::TempDir;
using testing_support::WaitUntil;
using testing_support::WriteBytes;

// The variable that turns this test program into a helper process that holds a file.
constexpr char kHoldVariable[] = "MARLWICK_TEST_HOLD";

// Run in the helper process only: holds the named file open without sharing until told.
TEST(Win32HolderProcess, HoldsTheFileUntilReleased) {
  // The child reads the held file's path from the environment, set by the parent just before it
  // starts the child.
  const char* path = std::getenv(kHoldVariable);
  // Unset or empty means an ordinary suite run, where this test skips and does nothing.
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "runs only as the holder of a file";
  // A share mode of 0 refuses every other open of the file, for reading, writing or deleting,
  // while this handle lives.
  HANDLE held = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The ready marker is written only after the handle is open, so the parent never probes before
  // the file is held.
  WriteBytes(std::string(path) + ".ready", "");
  // If the wait gives up, the failed expectation makes the child exit nonzero, and the parent's
  // exit code check sees that.
  EXPECT_TRUE(WaitUntil([&] { return Exists(std::string(path) + ".release"); }));
  CloseHandle(held);
}

class Win32EnvTest : public ::testing::Test {
 protected:
  // For example, At("HELD.DAT") gives the temp directory, a backslash, then HELD.DAT, which is the
  // form the Env calls take.
  std::string At(const std::string& name) const { return dir_.path() + "\\" + name; }

  TempDir dir_;
  // This is a reference to the shared default Env, so every test here drives the same object.
  Env& env_ = Env::Default();
};

// Taking the instance lock alone does not make a process a watcher; only MarkAsWatcher makes
// WatcherOfBoard find it and report its process id.
TEST_F(Win32EnvTest, TheBoardsChannelIsItsFirstWatchersAlone) {
  std::filesystem::create_directories(dir_.Sub("board"));
  std::unique_ptr<InstanceLock> lock;
  ASSERT_TRUE(env_.AcquireInstanceLock(At("board"), &lock).ok());
  int64_t process = 0;
  EXPECT_FALSE(env_.WatcherOfBoard(At("board"), &process));  // a run, not a watcher
  ASSERT_TRUE(lock->MarkAsWatcher().ok());
  EXPECT_TRUE(env_.WatcherOfBoard(At("board"), &process));
  EXPECT_EQ(process, static_cast<int64_t>(GetCurrentProcessId()));
  // Finding the watcher asks nothing of it; it lets the start go when it next serves.
  std::unique_ptr<CopyRequest> probe;
  // The WatcherOfBoard lookup above left a request in the channel, and it carries no bytes.
  ASSERT_TRUE(lock->TakeRequest(64, &probe).ok());
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->bytes(), "");
  probe.reset();
  // A channel someone else made first is not served beside; nor is a second one added.
  std::unique_ptr<win32::ChannelServer> second;
  // The board's channel already exists and belongs to the lock above, so opening a second server
  // for the same path returns an untrusted status rather than ok.
  EXPECT_TRUE(win32::OpenChannelServer(At("board"), &second).untrusted());
  // The same directory under another name is the same board.
  EXPECT_TRUE(env_.WatcherOfBoard(At("board\\..\\board"), &process));
}

// This process passes the check and gets its user as DOMAIN\name; the test expects the large
// made-up id to fail.
TEST(Win32ProcessUserTest, OwnUserIsBelievedAndAnUnknownProcessIsNot) {
  std::string who;
  EXPECT_TRUE(win32::SameUserOrAdministrator(GetCurrentProcessId(), &who));
  EXPECT_NE(who.find('\\'), std::string::npos) << who;  // DOMAIN\name
  EXPECT_FALSE(win32::SameUserOrAdministrator(0xFFFFFFF0, &who));
}

TEST_F(Win32EnvTest, AFileAnotherProcessHoldsWithoutSharingIsLocked) {
  std::string path = At("HELD.DAT");
  WriteBytes(path, "held");
  // The command starts the test binary again, filtered to the holder test, so the child does
  // nothing else.
  std::string command = "\"" + env_.ExecutablePath() +
                        "\" --gtest_filter=Win32HolderProcess.HoldsTheFileUntilReleased";
  std::string environment_entry = std::string(kHoldVariable) + "=" + path;
  // _putenv changes this process's environment, which the child inherits because CreateProcessA
  // gets a null environment block.
  ASSERT_EQ(_putenv(environment_entry.c_str()), 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Handles are not inherited, and CREATE_NO_WINDOW keeps the child from opening a console window.
  BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                nullptr, nullptr, &startup, &process);
  // The variable is cleared whether or not the start worked, so the holder test skips if it later
  // runs in this process.
  _putenv((std::string(kHoldVariable) + "=").c_str());
  ASSERT_TRUE(started);
  ASSERT_TRUE(WaitUntil([&] { return Exists(path + ".ready"); }));

  std::unique_ptr<File> file;
  // A file that is held reports a sharing violation, not a missing-file error.
  EXPECT_TRUE(
      env_.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file)
          .sharing_violation());
  // Each helper meets the same refusal: the file counts as locked, reads as empty text, and cannot
  // be deleted.
  EXPECT_TRUE(IsFileLocked(env_, path));
  EXPECT_EQ(ReadFileText(env_, path), "");
  EXPECT_FALSE(env_.DeleteFile(path).ok());

  // The release marker ends the child's wait, and the child then closes its handle.
  WriteBytes(path + ".release", "");
  WaitForSingleObject(process.hProcess, INFINITE);
  // exit_code starts at 1, so a failed GetExitCodeProcess cannot pass for a success.
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ(exit_code, 0u);
  // Once the child has exited, the lock is gone and the original bytes are readable.
  EXPECT_FALSE(IsFileLocked(env_, path));
  EXPECT_EQ(ReadFileText(env_, path), "held");
}

TEST_F(Win32EnvTest, TheFileSystemsShortNamesAreTheKeys) {
  // The name has spaces and is longer than 8.3, so volumes that make short names give it a
  // separate alias.
  WriteBytes(At("Game Collection 2024.zip"), "");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(env_.FindFiles(At("*.zip"), {}, &entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  char system_short[MAX_PATH + 1];
  // GetShortPathNameA returns 0 on failure, or the length it wrote into the MAX_PATH + 1 buffer.
  ASSERT_GT(
      GetShortPathNameA(At("Game Collection 2024.zip").c_str(), system_short, sizeof system_short),
      0u);
  std::string system_name = win32::NamePart(system_short);
  std::string short_path;
  ASSERT_TRUE(env_.GetShortPath(At("Game Collection 2024.zip"), &short_path).ok());
  // Env's own short path and FindFiles' short_name must agree on every volume.
  EXPECT_EQ(win32::NamePart(short_path), entries.front().short_name);
  // Where 8.3 names are turned off, the system returns the long name, so the match with the system
  // is checked only when it is a short name.
  if (IsShortName(system_name)) {
    // The volume has 8.3 names: they are the keys, as the board's own tools see them.
    EXPECT_EQ(entries.front().short_name, system_name);
  }
  std::unique_ptr<File> file;
  // The short name found by the search must open the same file.
  EXPECT_TRUE(env_.OpenFile(At(entries.front().short_name), Access::kRead, Share::kDenyNone,
                            Disposition::kOpenExisting, &file)
                  .ok());
}

TEST(Win32RootTest, DriveRootsAreDirectories) {
  Env& env = Env::Default();
  char windows[MAX_PATH + 1];
  ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 2u);
  // The drive root comes from the first two characters of the Windows directory; for example
  // "C:\Windows" gives "C:\".
  std::string root = std::string(windows, 2) + "\\";
  FileAttributes attributes;
  ASSERT_TRUE(env.GetAttributes(root, &attributes).ok());
  EXPECT_TRUE(attributes.directory);
  EXPECT_TRUE(DirExists(env, root));
  std::string long_path;
  ASSERT_TRUE(env.GetLongPath(root, &long_path).ok());
  // A drive root's long path is the root itself, trailing backslash included.
  EXPECT_EQ(long_path, root);
  SearchFilter directories;
  directories.directories = true;
  std::vector<DirEntry> entries;
  // With the directories filter, "*.*" on the root must list at least one entry.
  EXPECT_TRUE(env.FindFiles(root + "*.*", directories, &entries).ok());
  EXPECT_FALSE(entries.empty());
  // A drive letter without a root directory names nothing, and says so as an error.
  EXPECT_FALSE(DirExists(env, "B:\\"));
}

// Each value goes through QuoteForInterpreter into an echo line in a batch file. The expected
// output is the value in quotes, with any inner quote escaped by a backslash and a final backslash
// doubled. No extra file may appear.
TEST_F(Win32EnvTest, CmdExeReadsQuotedValuesAsTextAndRunsNothing) {
  ScopedCurrentDir cwd(dir_.path());
  const char* values[] = {"a&calc.zip",
                          "a|b.zip",
                          "50%PATH%x.zip",
                          "a^b.zip",
                          "(a) <b>.zip",
                          "a b.zip",
                          "x\"&echo pwned> pwned.txt&\"",
                          "trail\\"};
  for (const char* value : values) {
    std::string line = "echo " + QuoteForInterpreter(value) + "> out.txt";
    // MARLW.BAT is rewritten for each value, so every run starts from a fresh line.
    WriteBytes(dir_.Sub("MARLW.BAT"), "@ECHO OFF\r\n" + line + "\r\n");
    std::unique_ptr<RunningBatch> batch;
    ASSERT_TRUE(env_.StartBatch("MARLW.BAT", &batch).ok());
    // The batch must finish before out.txt is read; the value is printed if it hangs.
    ASSERT_TRUE(WaitUntil([&] { return !batch->Running(); })) << value;
    // echo shows the argument as the program gets it, quotes and all; a quote inside the
    // value comes escaped for the program's argument parser.
    std::string argument;
    // For example, a value with an inner quote such as x"& comes out as x\"&, so the echo output
    // is the whole value in quotes.
    for (char c : std::string(value))
      argument += c == '"' ? std::string("\\\"") : std::string(1, c);
    // "trail\" becomes "trail\\", so the closing quote is not taken as escaped.
    if (!argument.empty() && argument.back() == '\\') argument += '\\';
    EXPECT_EQ(ReadBytes(dir_.Sub("out.txt")), "\"" + argument + "\"\r\n") << value;
    // Either file would exist only if part of the value had run as a command or redirection.
    EXPECT_FALSE(Exists(dir_.Sub("pwned.txt"))) << value;
    EXPECT_FALSE(Exists(dir_.Sub("b.zip"))) << value;
  }
}

TEST_F(Win32EnvTest, EndStopsABatchThatWouldNeverEnd) {
  ScopedCurrentDir cwd(dir_.path());
  // The label and goto make a loop that never ends on its own, so only End can stop it.
  WriteBytes(dir_.Sub("LOOP.BAT"), "@ECHO OFF\r\n:again\r\ngoto again\r\n");
  std::unique_ptr<RunningBatch> batch;
  ASSERT_TRUE(env_.StartBatch("LOOP.BAT", &batch).ok());
  EXPECT_TRUE(batch->Running());
  batch->End();
  // Running is false right after End returns, so End does not return until the batch has stopped.
  EXPECT_FALSE(batch->Running());
}

}  // namespace
}  // namespace marlwick
