/*
 * Checks the behavior every operating-system layer behind Env::Default must show. This covers
 * sharing modes, open dispositions, positional reads, writes and appends, wildcard search with
 * short names, and short/long path conversion. It also covers copy, delete and replace being
 * refused while a file is held, change stamps, temp files, per-directory instance locks and
 * requests between copies, detached batches, and the shape of failure messages. A fresh fixture,
 * with its own dir_, is built for each test. Every path goes through At, which joins with a
 * backslash that the layer must translate, while Sub paths are used for direct checks through the
 * support helpers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/env.h"
#include "platform/path_rules.h"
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

// What every operating-system layer promises, on paths in the system's own form: the tests
// run against the layer of the system they were built for.
class EnvContractTest : public ::testing::Test {
 protected:
  // A name in the test's directory, "\" being a separator for every layer.
  std::string At(const std::string& name) const { return dir_.path() + "\\" + name; }

  // Opens a name in the test directory with read access and kOpenExisting by default, so a missing
  // file fails rather than being created; the share mode must always be given.
  Status Open(const std::string& name, Share share, std::unique_ptr<File>* file,
              Access access = Access::kRead, Disposition disposition = Disposition::kOpenExisting) {
    return env_.OpenFile(At(name), access, share, disposition, file);
  }

  // Runs FindFiles on a pattern in the test directory and joins the entries' names, each followed
  // by "|", so order and count compare as one string. For example, hits A.ZIP and b.zip give
  // "A.ZIP|b.zip|", no hits give "", and any failure gives "<error>", which no listing can equal.
  std::string Names(const std::string& pattern, const SearchFilter& filter) {
    std::vector<DirEntry> entries;
    Status s = env_.FindFiles(At(pattern), filter, &entries);
    if (!s.ok()) return "<error>";
    std::string out;
    for (const DirEntry& e : entries) out += e.name + "|";
    return out;
  }

  // Turns every backslash into a forward slash so paths returned by the layer can be compared with
  // dir_ paths as plain strings; the argument is taken by value so the loop edits a copy.
  static std::string Slashes(std::string path) {
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
  }

  // Sub gives paths for direct checks through the support helpers, path() gives the root; both are
  // used beside the backslash form from At.
  TempDir dir_;
  // A reference to the shared default layer; the fixture does not own it.
  Env& env_ = Env::Default();
};

// For each pair of share modes, a first open holds the file while a second is tried. Only
// deny-none on both sides coexists, and a refusal must be reported as a sharing violation, not as
// another kind of failure.
TEST_F(EnvContractTest, ExclusiveOpensRefuseEveryOtherAndSharedOnesCoexist) {
  struct Case {
    Share first, second;
    bool second_opens;
  } cases[] = {
      {Share::kDenyNone, Share::kDenyNone, true},
      {Share::kDenyNone, Share::kDenyReadWrite, false},
      {Share::kDenyReadWrite, Share::kDenyNone, false},
      {Share::kDenyReadWrite, Share::kDenyReadWrite, false},
  };
  // One byte written once, so the kOpenExisting default of Open finds the file in every case.
  WriteBytes(dir_.Sub("f.dat"), "x");
  for (const Case& c : cases) {
    // Declared inside the loop, so both handles close at the end of each case before the next case
    // opens the file again.
    std::unique_ptr<File> a, b;
    ASSERT_TRUE(Open("f.dat", c.first, &a).ok());
    Status second = Open("f.dat", c.second, &b);
    EXPECT_EQ(second.ok(), c.second_opens)
        << static_cast<int>(c.first) << "/" << static_cast<int>(c.second);
    EXPECT_EQ(second.sharing_violation(), !c.second_opens) << second.message();
  }
}

// A missing file under kOpenExisting fails, but not as a sharing violation. kOpenAlways creates
// the file and, on a second open, keeps its content, while kCreateAlways empties it.
TEST_F(EnvContractTest, DispositionsCreateTruncateOrRefuseAMissingFile) {
  std::unique_ptr<File> file;
  Status missing = Open("none.dat", Share::kDenyNone, &file);
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.sharing_violation());

  ASSERT_TRUE(
      Open("new.dat", Share::kDenyNone, &file, Access::kWrite, Disposition::kOpenAlways).ok());
  ASSERT_TRUE(file->WriteAt(0, "content").ok());
  // Each handle is closed before the next open and before the direct read, so the test's own
  // handle plays no part in the next step.
  file.reset();
  ASSERT_TRUE(
      Open("new.dat", Share::kDenyNone, &file, Access::kWrite, Disposition::kOpenAlways).ok());
  file.reset();
  // The second kOpenAlways must not have truncated the bytes written through the first.
  EXPECT_EQ(ReadBytes(dir_.Sub("new.dat")), "content");
  ASSERT_TRUE(
      Open("new.dat", Share::kDenyNone, &file, Access::kWrite, Disposition::kCreateAlways).ok());
  file.reset();
  EXPECT_EQ(ReadBytes(dir_.Sub("new.dat")), "");
}

// A truncating open blocked by a deny-read-write holder must fail as a sharing violation without
// emptying the file first. The bytes are read only after the holder closes.
TEST_F(EnvContractTest, TruncatingOpenLeavesAHeldFileAlone) {
  WriteBytes(dir_.Sub("held.dat"), "precious");
  std::unique_ptr<File> holder, other;
  ASSERT_TRUE(Open("held.dat", Share::kDenyReadWrite, &holder).ok());
  EXPECT_TRUE(Open("held.dat", Share::kDenyNone, &other, Access::kWrite, Disposition::kCreateAlways)
                  .sharing_violation());
  holder.reset();
  EXPECT_EQ(ReadBytes(dir_.Sub("held.dat")), "precious");
}

// Append writes at the file's current end even after another handle moved it. "one " ends at 4,
// and writer puts "two " at 4, so "three" lands at 8, giving "one two three". ReadAt returns only
// bytes that exist: 100 from 0 yields all 13, and 3 from 8 yields "thr".
TEST_F(EnvContractTest, ReadsStopAtTheEndAndAppendsLandAtTheCurrentEnd) {
  std::unique_ptr<File> appender, writer;
  ASSERT_TRUE(
      Open("log.txt", Share::kDenyNone, &appender, Access::kAppend, Disposition::kOpenAlways).ok());
  ASSERT_TRUE(Open("log.txt", Share::kDenyNone, &writer, Access::kReadWrite).ok());
  ASSERT_TRUE(appender->Append("one ").ok());
  ASSERT_TRUE(writer->WriteAt(4, "two ").ok());  // another writer moves the end
  ASSERT_TRUE(appender->Append("three").ok());
  std::string out;
  ASSERT_TRUE(writer->ReadAt(0, 100, &out).ok());
  EXPECT_EQ(out, "one two three");
  ASSERT_TRUE(writer->ReadAt(8, 3, &out).ok());
  EXPECT_EQ(out, "thr");
  // Reading wholly past the end succeeds with empty output rather than failing.
  ASSERT_TRUE(writer->ReadAt(100, 3, &out).ok());
  EXPECT_EQ(out, "");
  // Truncate shrinks the file through the same handle, and Size must then report the new length.
  ASSERT_TRUE(writer->Truncate(3).ok());
  uint64_t size = 0;
  ASSERT_TRUE(writer->Size(&size).ok());
  EXPECT_EQ(size, 3u);
}

// Wildcards match without regard to case, and results come in byte order. Directories are left out
// unless the filter admits them, and a pattern may also hit an entry through its short name.
TEST_F(EnvContractTest, SearchAdmitsByFilterInByteOrderAndMatchesShortNames) {
  for (const char* name : {"b.zip", "A.ZIP", "c.txt", "My Long Name.zip"}) {
    WriteBytes(dir_.Sub(name), "12345");
  }
  std::filesystem::create_directories(dir_.Sub("d.zip"));
  SearchFilter with_directories;
  with_directories.directories = true;
  // The default filter leaves out the directory d.zip. "A.ZIP" and "My Long Name.zip" sort before
  // "b.zip" because upper-case letters are lower bytes than lower-case ones.
  EXPECT_EQ(Names("*.ZIP", {}), "A.ZIP|My Long Name.zip|b.zip|");
  EXPECT_EQ(Names("*.zip", with_directories), "A.ZIP|My Long Name.zip|b.zip|d.zip|");
  EXPECT_EQ(Names("*.*", {}), "A.ZIP|My Long Name.zip|b.zip|c.txt|");
  // A name in other case finds the stored entry and reports the stored spelling.
  EXPECT_EQ(Names("B.ZIP", {}), "b.zip|");
  EXPECT_EQ(Names("none.*", {}), "");
  // A pattern in a missing subdirectory is an error, while a pattern that simply matches nothing,
  // as on the line above, is an empty listing.
  EXPECT_EQ(Names("missing\\*.*", {}), "<error>");

  std::vector<DirEntry> entries;
  ASSERT_TRUE(env_.FindFiles(At("MY*.ZIP"), {}, &entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  const DirEntry& entry = entries.front();
  // The long name holds spaces and more than eight base characters, so its short name must be a
  // separate 8.3 name.
  EXPECT_TRUE(IsShortName(entry.short_name)) << entry.short_name;
  EXPECT_EQ(entry.attributes.size, 5u);
  EXPECT_FALSE(entry.attributes.directory);
  // Searching by the short name alone finds the long-named file and reports its long name.
  EXPECT_EQ(Names(entry.short_name, {}), "My Long Name.zip|");

  FileAttributes attributes;
  ASSERT_TRUE(env_.GetAttributes(At("d.zip"), &attributes).ok());
  EXPECT_TRUE(attributes.directory);
  EXPECT_FALSE(env_.GetAttributes(At("gone.zip"), &attributes).ok());
}

// The path given differs in case from the stored one. GetShortPath must return a path whose last
// two components are 8.3 names, and GetLongPath on those must give back the stored names in their
// stored case.
TEST_F(EnvContractTest, ShortPathsAreEightDotThreeAndLeadBackToTheLongPath) {
  WriteBytes(dir_.Sub("Board Files/Game Collection.zip"), "");
  std::string short_path;
  ASSERT_TRUE(env_.GetShortPath(At("board files\\GAME COLLECTION.ZIP"), &short_path).ok());
  // For a short path ending in D/F, file becomes F; erasing from the last slash leaves a path
  // ending in D, so directory becomes D.
  std::string tail = Slashes(short_path);
  std::string file = tail.substr(tail.rfind('/') + 1);
  tail.erase(tail.rfind('/'));
  std::string directory = tail.substr(tail.rfind('/') + 1);
  EXPECT_TRUE(IsShortName(directory)) << short_path;
  EXPECT_TRUE(IsShortName(file)) << short_path;

  std::string long_path;
  // Only the two short components are joined to the test directory, and the result must expand to
  // the stored long path.
  ASSERT_TRUE(env_.GetLongPath(At(directory + "\\" + file), &long_path).ok());
  EXPECT_EQ(Slashes(long_path), Slashes(dir_.Sub("Board Files/Game Collection.zip")));
  // Both conversions fail when the file or a directory on the path is missing.
  EXPECT_FALSE(env_.GetShortPath(At("board files\\missing.zip"), &short_path).ok());
  EXPECT_FALSE(env_.GetLongPath(At("missing\\x.zip"), &long_path).ok());
}

// While another handle holds b.dat, even with deny-none, deleting it or copying over it fails and
// leaves its bytes. Once the block closes the holder, copying overwrites an existing target or
// creates a new one, and deleting an already deleted file fails.
TEST_F(EnvContractTest, CopyAndDeleteRefuseAFileAnotherOpenHolds) {
  WriteBytes(dir_.Sub("a.dat"), "a");
  WriteBytes(dir_.Sub("b.dat"), "b");
  {
    std::unique_ptr<File> holder;
    ASSERT_TRUE(Open("b.dat", Share::kDenyNone, &holder).ok());
    EXPECT_FALSE(env_.DeleteFile(At("b.dat")).ok());
    EXPECT_FALSE(env_.CopyFile(At("a.dat"), At("b.dat")).ok());
    EXPECT_EQ(ReadBytes(dir_.Sub("b.dat")), "b");
  }
  EXPECT_TRUE(env_.CopyFile(At("a.dat"), At("b.dat")).ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("b.dat")), "a");
  EXPECT_TRUE(env_.CopyFile(At("a.dat"), At("new.dat")).ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("new.dat")), "a");
  EXPECT_TRUE(env_.DeleteFile(At("b.dat")).ok());
  EXPECT_FALSE(Exists(dir_.Sub("b.dat")));
  EXPECT_FALSE(env_.DeleteFile(At("b.dat")).ok());
}

// ReplaceFiles moves each source over its target as one set. If any target is held, no target is
// replaced and the sources stay; otherwise every target gets its new content and every source is
// gone.
TEST_F(EnvContractTest, ReplaceFilesSwapsAllOrNone) {
  WriteBytes(dir_.Sub("GAMES.DAT"), "old records");
  WriteBytes(dir_.Sub("GAMES.BIN"), "old store");
  WriteBytes(dir_.Sub("work/GAMES.DAT"), "new records");
  WriteBytes(dir_.Sub("work/GAMES.BIN"), "new store");
  // Each FileReplacement lists its source first and its target second.
  std::vector<FileReplacement> pair = {{At("work\\GAMES.DAT"), At("GAMES.DAT")},
                                       {At("work\\GAMES.BIN"), At("GAMES.BIN")}};
  {
    std::unique_ptr<File> holder;
    ASSERT_TRUE(Open("GAMES.BIN", Share::kDenyNone, &holder).ok());
    // Only GAMES.BIN is held, yet GAMES.DAT must keep its old content as well.
    Status refused = env_.ReplaceFiles(pair);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(ReadBytes(dir_.Sub("GAMES.DAT")), "old records");
    EXPECT_EQ(ReadBytes(dir_.Sub("GAMES.BIN")), "old store");
    EXPECT_TRUE(Exists(dir_.Sub("work/GAMES.DAT")));
  }
  ASSERT_TRUE(env_.ReplaceFiles(pair).ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("GAMES.DAT")), "new records");
  EXPECT_EQ(ReadBytes(dir_.Sub("GAMES.BIN")), "new store");
  EXPECT_FALSE(Exists(dir_.Sub("work/GAMES.DAT")));
  EXPECT_FALSE(Exists(dir_.Sub("work/GAMES.BIN")));
  // Nothing is left beside the targets, and a missing target is simply created.
  EXPECT_EQ(Names("*.*", {true, true, false}), "GAMES.BIN|GAMES.DAT|");
  WriteBytes(dir_.Sub("work/NEW.DAT"), "n");
  // A single replacement whose target does not exist yet creates it.
  ASSERT_TRUE(env_.ReplaceFile(At("work\\NEW.DAT"), At("NEW.DAT")).ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("NEW.DAT")), "n");
  EXPECT_FALSE(env_.ReplaceFile(At("NEW.DAT"), At("new.dat")).ok());  // the same file
  // The refused replace leaves the file's bytes untouched.
  EXPECT_EQ(ReadBytes(dir_.Sub("NEW.DAT")), "n");
}

// A replacement can carry the change stamp read earlier. If the target's stamp differs when the
// swap runs, it fails with changed() and leaves the newer bytes. Reading the stamp again lets the
// same replacement go through.
TEST_F(EnvContractTest, ReplaceRefusesATargetChangedSinceItWasRead) {
  WriteBytes(dir_.Sub("GAMES.DAT"), "read by the scan");
  WriteBytes(dir_.Sub("work/GAMES.DAT"), "scan's result");
  FileAttributes read;
  ASSERT_TRUE(env_.GetAttributes(At("GAMES.DAT"), &read).ok());
  ASSERT_NE(read.change_stamp, 0u);
  FileReplacement replacement{At("work\\GAMES.DAT"), At("GAMES.DAT"), read.change_stamp};
  // Written after the stamp was read, so the stamp held in replacement no longer describes the
  // target.
  WriteBytes(dir_.Sub("GAMES.DAT"), "the board's newer records");
  Status refused = env_.ReplaceFiles({replacement});
  EXPECT_TRUE(refused.changed());
  EXPECT_EQ(ReadBytes(dir_.Sub("GAMES.DAT")), "the board's newer records");
  // Read again, the target may be replaced.
  ASSERT_TRUE(env_.GetAttributes(At("GAMES.DAT"), &read).ok());
  replacement.expected_stamp = read.change_stamp;
  ASSERT_TRUE(env_.ReplaceFiles({replacement}).ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("GAMES.DAT")), "scan's result");
}

// A stamp proves nothing changed only once no write can share its time; a time ahead of the
// clock (a write just now, as far as any clock can tell) never settles.
TEST_F(EnvContractTest, StampsSettleOnceNoWriteCanShareTheirTime) {
  using Clock = std::filesystem::file_time_type::clock;
  // A write time 10 seconds in the past must count as settled; a negative age puts the time one
  // hour ahead of the clock, which must not.
  struct Case {
    const char* name;
    std::chrono::seconds age;
    bool settled;
  } cases[] = {{"old.dat", std::chrono::seconds(10), true},
               {"ahead.dat", std::chrono::seconds(-3600), false}};
  for (const Case& c : cases) {
    WriteBytes(dir_.Sub(c.name), "x");
    // Sets the modification time directly to now minus age, so an age of -3600 seconds gives a
    // time 3600 seconds in the future.
    std::filesystem::last_write_time(dir_.Sub(c.name), Clock::now() - c.age);
    FileAttributes attributes;
    ASSERT_TRUE(env_.GetAttributes(At(c.name), &attributes).ok()) << c.name;
    EXPECT_EQ(attributes.stamp_settled, c.settled) << c.name;
  }
}

// Two calls with the same prefix give different names. Each name starts with the directory plus
// "/mw" once slashes are normalized, and each file exists and is empty. TempDirectory must name an
// existing directory.
TEST_F(EnvContractTest, UniqueTempFilesAreNewEmptyAndInTheirDirectory) {
  std::string a, b;
  ASSERT_TRUE(env_.CreateUniqueTempFile(dir_.path(), "mw", &a).ok());
  ASSERT_TRUE(env_.CreateUniqueTempFile(dir_.path(), "mw", &b).ok());
  EXPECT_NE(a, b);
  // rfind with start 0 only looks at position 0, so a result of 0 means a starts with that prefix.
  EXPECT_EQ(Slashes(a).rfind(Slashes(dir_.path()) + "/mw", 0), 0u) << a;
  EXPECT_TRUE(Exists(a));
  EXPECT_EQ(ReadBytes(a), "");
  FileAttributes temp;
  EXPECT_TRUE(env_.GetAttributes(env_.TempDirectory(), &temp).ok());
  EXPECT_TRUE(temp.directory);
}

// The instance lock is per directory: a second acquire on the same directory is a sharing
// violation, and another directory is independent. After the first lock is released, the directory
// can be locked again, and the lock file stays in place throughout.
TEST_F(EnvContractTest, OneCopyPerBoard) {
  std::filesystem::create_directories(dir_.Sub("board"));
  std::filesystem::create_directories(dir_.Sub("other"));
  // A lock is held for as long as its unique_ptr lives; reset releases it.
  std::unique_ptr<InstanceLock> first, second, elsewhere;
  ASSERT_TRUE(env_.AcquireInstanceLock(At("board"), &first).ok());
  EXPECT_TRUE(Exists(dir_.Sub("board/.marlwick.lock")));
  EXPECT_TRUE(env_.AcquireInstanceLock(At("board"), &second).sharing_violation());
  EXPECT_TRUE(env_.AcquireInstanceLock(At("other"), &elsewhere).ok());
  first.reset();
  EXPECT_TRUE(env_.AcquireInstanceLock(At("board"), &second).ok());
  EXPECT_TRUE(Exists(dir_.Sub("board/.marlwick.lock")));  // never deleted
}

// A lock holder marked as watcher gets requests from AskRunningCopy through a ChangeWatch. Another
// thread asks with "hello", and the main thread waits, drains TakeRequest and answers "told",
// which the asker must receive. Asking in a directory where no copy holds the lock fails.
TEST_F(EnvContractTest, AWatcherAnswersALaterStartsRequest) {
  std::filesystem::create_directories(dir_.Sub("board"));
  std::filesystem::create_directories(dir_.Sub("other"));
  std::unique_ptr<InstanceLock> lock;
  ASSERT_TRUE(env_.AcquireInstanceLock(At("board"), &lock).ok());
  ASSERT_TRUE(lock->MarkAsWatcher().ok());
  std::string none;
  EXPECT_FALSE(env_.AskRunningCopy(At("other"), "hello", 64, &none).ok());  // no copy runs

  std::unique_ptr<ChangeWatch> watch;
  ASSERT_TRUE(env_.OpenChangeWatch(&watch).ok());
  // Ties the watch to the lock so an incoming request ends a Wait.
  ASSERT_TRUE(watch->WakeForRequests(*lock).ok());
  std::string answer;
  Status asked;
  // asked and answer are written only by the thread and read only after join.
  std::thread start([&] { asked = env_.AskRunningCopy(At("board"), "hello", 64, &answer); });
  // The request wakes the wait; finding the watcher may have left a request without bytes.
  bool answered = false;
  // Waits of 500 ms bounded by 20 seconds. After every Wait the queue is drained whether or not
  // changes were reported, so a request whose wake came earlier is still taken.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    std::vector<Change> changes;
    ASSERT_TRUE(watch->Wait(std::chrono::milliseconds(500), &changes).ok());
    // Takes requests until none are left, with the same 64-byte limit the asker passed.
    for (;;) {
      std::unique_ptr<CopyRequest> request;
      ASSERT_TRUE(lock->TakeRequest(64, &request).ok());
      if (!request) break;
      if (request->bytes().empty()) continue;
      EXPECT_EQ(request->bytes(), "hello");
      EXPECT_TRUE(request->Answer("told").ok());
      answered = true;
    }
  }
  // Joined before asked and answer are read, so the thread's writes are complete.
  start.join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(asked.ok()) << asked.message();
  EXPECT_EQ(answer, "told");
}

// StartBatch runs a script from the current directory, set by ScopedCurrentDir for this test,
// without waiting. The test polls Running, then checks the script's output and that the script
// deleted itself. A missing script fails to start.
TEST_F(EnvContractTest, BatchRunsDetachedAndDeletesItself) {
  ScopedCurrentDir cwd(dir_.path());
  // Lines end in CR LF; the script writes out.txt and then deletes its own file.
  WriteBytes(dir_.Sub("MARLW.BAT"), "@ECHO OFF\r\necho hi> out.txt\r\nDEL MARLW.BAT > NUL.\r\n");
  std::unique_ptr<RunningBatch> batch;
  ASSERT_TRUE(env_.StartBatch("MARLW.BAT", &batch).ok());
  ASSERT_TRUE(WaitUntil([&] { return !batch->Running(); }));
  // Only the first two bytes are compared, so whatever line end the shell appends does not matter.
  EXPECT_EQ(ReadBytes(dir_.Sub("out.txt")).substr(0, 2), "hi");
  EXPECT_FALSE(Exists(dir_.Sub("MARLW.BAT")));
  EXPECT_FALSE(env_.StartBatch("MISSING.BAT", &batch).ok());
}

// A failure Status exposes its operation, the path as passed in, and a code name. The message
// starts with the operation and path, contains ": ", and ends with the code name in parentheses.
TEST_F(EnvContractTest, FailuresNameTheOperationThePathAndTheCode) {
  // "<operation> <board path>[ (<native path>)]: <system text> (<code name>)"
  auto expect_shape = [](const Status& s, const std::string& operation, const std::string& path) {
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.operation(), operation);
    EXPECT_EQ(s.path(), path);
    EXPECT_FALSE(s.code_name().empty());
    // A prefix check: rfind starting at 0 returns 0 only when the message begins with operation,
    // space, path.
    EXPECT_EQ(s.message().rfind(operation + " " + path, 0), 0u) << s.message();
    // Takes the last size+2 characters; for a code name of 4 characters that is the last 6, which
    // must be the name in parentheses.
    EXPECT_EQ(s.message().substr(s.message().size() - s.code_name().size() - 2),
              "(" + s.code_name() + ")")
        << s.message();
    EXPECT_NE(s.message().find(": "), std::string::npos) << s.message();
  };
  std::unique_ptr<File> file;
  // A file created in a directory that is not there.
  std::string missing = At("GONE\\NEW.DAT");
  Status created =
      env_.OpenFile(missing, Access::kWrite, Share::kDenyNone, Disposition::kCreateAlways, &file);
  // Creating in a missing directory must be classed as not found.
  EXPECT_TRUE(created.not_found());
  // The path reported is the board path passed in, backslashes included.
  expect_shape(created, "open", missing);
  // A file opened where a directory stands.
  std::filesystem::create_directories(dir_.Sub("STORE.BIN"));
  expect_shape(env_.OpenFile(At("STORE.BIN"), Access::kReadWrite, Share::kDenyNone,
                             Disposition::kOpenExisting, &file),
               "open", At("STORE.BIN"));
}

}  // namespace
}  // namespace marlwick
