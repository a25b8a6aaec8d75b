/*
 * Tests the POSIX Env (`Env::Default()`) against a temporary board tree. They cover board-style
 * paths such as C:\..., which the `MARLWICK_DRIVE_C` variable maps onto that tree,
 * case-insensitive lookup, 8.3 aliases, attributes, `FindFiles`, share modes built on flock, and
 * the rules `ReplaceFile`, `CopyFile` and `DeleteFile` keep about links and ownership. They also
 * cover instance locks, error message wording and charset-aware display. Each `PosixEnvTest` gets
 * a fresh `TempDir` and points the drive variable at it for the test's lifetime. Tests that need a
 * second process fork a child, which exits with `_exit` and is coordinated through pipes or
 * `waitpid`.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/text.h"
#include "platform/board_text_display.h"
#include "platform/command_line.h"
#include "platform/env.h"
#include "platform/path_rules.h"
#include "platform/posix/directory_index.h"
#include "platform/posix/posix_errors.h"
#include "platform/text_encoding.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Fixture: each test gets its own temporary root mapped as drive C, plus helpers that open through
// the Env under test.
class PosixEnvTest : public ::testing::Test {
 protected:
  // `dir_` is declared before `drive_`, so `dir_.path()` already exists when the variable is set.
  // Destruction runs in reverse, so the variable is restored before the directory goes; swapping
  // the two members would hand `drive_` an unbuilt `TempDir`.
  PosixEnvTest() : drive_("MARLWICK_DRIVE_C", dir_.path()) {}

  // Returns the file's bytes, or the failure message wrapped in angle brackets, so tests spot a
  // miss with `.front() == '<'`.
  std::string Read(const std::string& board_path) {
    std::unique_ptr<File> file;
    Status s = env_.OpenFile(board_path, Access::kRead, Share::kDenyNone,
                             Disposition::kOpenExisting, &file);
    if (!s.ok()) return "<" + s.message() + ">";
    std::string out;
    // One read of at most 1 << 20 = 1,048,576 bytes from offset 0, far more than any file these
    // tests write.
    file->ReadAt(0, 1 << 20, &out);
    return out;
  }

  // Opens an existing file with the given share mode, read access unless another is passed; the
  // sharing tests compare the outcomes of these opens.
  Status Open(const std::string& path, Share share, std::unique_ptr<File>* file,
              Access access = Access::kRead) {
    return env_.OpenFile(path, access, share, Disposition::kOpenExisting, file);
  }

  TempDir dir_;
  ScopedEnvVar drive_;
  // Refers to the process-wide default Env, which the fixture does not own.
  Env& env_ = Env::Default();
};

// One stored file, bbs/Files/game.zip, in mixed case, is reached from several spellings of the
// same board path.
TEST_F(PosixEnvTest, BoardPathsMapThroughTheDriveVariable) {
  WriteBytes(dir_.Sub("bbs/Files/game.zip"), "zip");
  // Upper case with backslashes, lower case with forward slashes, a doubled separator, and the
  // drive-relative C:BBS form.
  for (const char* path : {"C:\\BBS\\FILES\\GAME.ZIP", "c:/bbs/files/game.zip",
                           "C:\\BBS\\\\FILES\\GAME.ZIP", "C:BBS\\FILES\\GAME.ZIP"}) {
    EXPECT_EQ(Read(path), "zip") << path;
  }
  EXPECT_EQ(Read(dir_.Sub("BBS/FILES/GAME.ZIP")), "zip");  // POSIX absolute, resolved too
}

// Paths naming another drive letter, a rooted path without a drive, a UNC share, and the empty
// path. Each must fail even with `kOpenAlways`, which would otherwise create the file.
TEST_F(PosixEnvTest, PathsThatNameNothing) {
  WriteBytes(dir_.Sub("x.txt"), "x");
  for (const char* path : {"D:\\x.txt", "\\x.txt", "\\\\server\\share\\x.txt", ""}) {
    std::unique_ptr<File> file;
    EXPECT_FALSE(
        env_.OpenFile(path, Access::kWrite, Share::kDenyNone, Disposition::kOpenAlways, &file).ok())
        << path;
  }
  // The rooted form must not have been taken as the real filesystem root and created there.
  EXPECT_FALSE(Exists("/x.txt"));
}

// `kOpenAlways` finds the existing "Data" directory case-insensitively and creates the file under
// the board's spelling, DBSEQ.DAT. A directory that does not exist is not made, so the second open
// fails.
TEST_F(PosixEnvTest, CreatedFilesTakeTheBoardNameInAnExistingDirectory) {
  std::filesystem::create_directories(dir_.Sub("Data"));
  std::unique_ptr<File> file;
  ASSERT_TRUE(env_.OpenFile("C:\\DATA\\DBSEQ.DAT", Access::kWrite, Share::kDenyNone,
                            Disposition::kOpenAlways, &file)
                  .ok());
  EXPECT_TRUE(Exists(dir_.Sub("Data/DBSEQ.DAT")));
  EXPECT_FALSE(env_.OpenFile("C:\\MISSING\\X.DAT", Access::kWrite, Share::kDenyNone,
                             Disposition::kOpenAlways, &file)
                   .ok());
}

// A board name whose file is stored in another case opens that file, whatever the
// disposition: a second file under the board's name is never made beside it.
TEST_F(PosixEnvTest, OpensFindAFileStoredInAnotherCaseBeforeCreatingOne) {
  // `size_after` is the stored file's size after the open. The two open dispositions keep the 3
  // bytes of "old", while `kCreateAlways` truncates them to 0.
  struct Case {
    Disposition disposition;
    uintmax_t size_after;
  } cases[] = {{Disposition::kOpenExisting, 3},
               {Disposition::kOpenAlways, 3},
               {Disposition::kCreateAlways, 0}};
  for (const Case& c : cases) {
    // Rewritten on every pass so each disposition starts from the same 3-byte file, whatever the
    // previous case did to it.
    WriteBytes(dir_.Sub("Data/lower.dat"), "old");
    std::unique_ptr<File> file;
    ASSERT_TRUE(
        env_.OpenFile("C:\\DATA\\LOWER.DAT", Access::kWrite, Share::kDenyNone, c.disposition, &file)
            .ok());
    // Closed before the checks so the size seen on disk is final.
    file.reset();
    // No upper-case twin may appear beside the stored lower-case file.
    EXPECT_FALSE(Exists(dir_.Sub("Data/LOWER.DAT")));
    EXPECT_EQ(std::filesystem::file_size(dir_.Sub("Data/lower.dat")), c.size_after);
  }
}

// With three stored spellings, an exact byte match is chosen; otherwise the first entry in byte
// order. Upper-case ASCII sorts before lower case, giving README.TXT < Readme.Txt < readme.txt.
TEST_F(PosixEnvTest, ExactNameWinsThenFirstInByteOrder) {
  WriteBytes(dir_.Sub("README.TXT"), "upper");
  WriteBytes(dir_.Sub("readme.txt"), "lower");
  WriteBytes(dir_.Sub("Readme.Txt"), "mixed");
  EXPECT_EQ(Read("C:\\readme.txt"), "lower");
  EXPECT_EQ(Read("C:\\Readme.Txt"), "mixed");
  EXPECT_EQ(Read("C:\\README.txt"), "upper");  // "README.TXT" sorts first
  // Matches none exactly, so the byte-order rule picks README.TXT.
  EXPECT_EQ(Read("C:\\rEADME.TXT"), "upper");
}

// `ShortNameAlias(name, 0)` is a long name's first 8.3 alias, and opening by that alias reaches
// the long-named file.
TEST_F(PosixEnvTest, AliasesResolveAndCollisionsAreBumped) {
  std::string long_name = "My Holiday Photos.zip";
  std::string alias = ShortNameAlias(long_name, 0);
  WriteBytes(dir_.Sub(long_name), "photos");
  EXPECT_EQ(Read("C:\\" + alias), "photos");
  // An alias-shaped name sharing only the first three characters does not match; `Read` signals
  // the miss with '<'.
  EXPECT_EQ(Read("C:\\" + alias.substr(0, 3) + std::string("zzzzz.zip")).front(), '<');

  // A file whose own 8.3 name is the long name's alias keeps it; the long name moves on.
  WriteBytes(dir_.Sub(alias), "squatter");
  // Once a file literally stored under the alias exists, it keeps that name and the long name
  // moves to its index-1 alias.
  std::string bumped = ShortNameAlias(long_name, 1);
  EXPECT_EQ(Read("C:\\" + alias), "squatter");
  EXPECT_EQ(Read("C:\\" + bumped), "photos");
  std::string short_path;
  // `GetShortPath` reports the bumped alias, matching what lookup resolves.
  ASSERT_TRUE(env_.GetShortPath("C:\\" + long_name, &short_path).ok());
  EXPECT_EQ(short_path, "C:\\" + bumped);
}

// Two long names with the same index-0 alias: the one first in byte order keeps index 0 and the
// other gets index 1.
TEST_F(PosixEnvTest, TwoLongNamesWithOneAliasFirstInByteOrderKeepsIt) {
  // Find two names that share an alias; the hash space is small enough for a quick search.
  std::map<std::string, std::string> seen;
  std::string first, second;
  // Tries "ab 0.txt", "ab 1.txt", and so on. It stops only when some alias repeats, which the
  // comment above expects to happen quickly.
  for (int i = 0; first.empty(); ++i) {
    std::string name = "ab " + std::to_string(i) + ".txt";
    // The map is keyed by alias. A failed emplace means this alias was seen before, and
    // `it->second` holds the earlier name.
    auto [it, inserted] = seen.emplace(ShortNameAlias(name, 0), name);
    if (!inserted) {
      first = std::min(it->second, name);
      second = std::max(it->second, name);
    }
  }
  // The byte-order-later name is written first, so creation order cannot be what decides which
  // name keeps the alias.
  WriteBytes(dir_.Sub(second), "second");
  WriteBytes(dir_.Sub(first), "first");
  EXPECT_EQ(Read("C:\\" + ShortNameAlias(first, 0)), "first");
  EXPECT_EQ(Read("C:\\" + ShortNameAlias(second, 1)), "second");
}

// Renames and new files done directly on disk are seen by the next lookup, with no call to refresh
// anything.
TEST_F(PosixEnvTest, LookupSeesChangesToTheDirectory) {
  WriteBytes(dir_.Sub("one.zip"), "1");
  EXPECT_EQ(Read("C:\\ONE.ZIP"), "1");
  std::filesystem::rename(dir_.Sub("one.zip"), dir_.Sub("Two.zip"));
  EXPECT_EQ(Read("C:\\ONE.ZIP").front(), '<');
  EXPECT_EQ(Read("C:\\TWO.ZIP"), "1");
  WriteBytes(dir_.Sub("three.zip"), "3");
  EXPECT_EQ(Read("C:\\THREE.ZIP"), "3");
}

// A name missed once is found after another process creates it, however soon: the
// directory's stamps move, so its index is read again even when no clock window asks for it.
TEST_F(PosixEnvTest, FileCreatedByAnotherProcessAfterAMissIsFound) {
  // `settle_ms` 0 misses right after a change to the directory; 50 waits 50,000 µs (50 ms passed
  // to `usleep` in microseconds) so the directory has sat unchanged before the miss.
  struct Case {
    const char* name;
    int settle_ms;  // how long the directory stays unchanged before the miss
  };
  for (const Case& c : {Case{"soon.zip", 0}, Case{"later.zip", 50}}) {
    // Creating other.zip changes the directory's stamps just before the miss; its contents do not
    // matter.
    WriteBytes(dir_.Sub("other.zip"), c.name);
    if (c.settle_ms > 0) usleep(c.settle_ms * 1000);
    std::string board_name = "C:\\" + UpperCase(c.name);
    // This miss is what leaves a possibly stale index behind for the later lookup.
    EXPECT_EQ(Read(board_name).front(), '<') << c.name;
    // The child creates the file with a raw `open`, not through the Env, so only the directory's
    // own stamps can reveal it. `O_EXCL` makes the child fail if the name already exists.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int fd = open(dir_.Sub(c.name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      // `_exit` skips the test framework's teardown in the child; its exit code 0 means the file
      // was created and 4 bytes written.
      _exit(fd >= 0 && write(fd, "made", 4) == 4 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A raw status of 0 means the child exited normally with code 0.
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Read(board_name), "made") << c.name;
  }
}

// How long after a directory's last change its index may still hide a newer one: a clock
// tick where times are kept to the nanosecond, two seconds where they are whole seconds.
TEST(DirectoryStampsTest, OnlyCoarseTimesKeepTheTwoSecondWindow) {
  // Nanoseconds per second.
  constexpr int64_t kSecond = 1'000'000'000;
  struct Case {
    int64_t modified_ns;
    int64_t changed_ns;
    // Counted from the later of the two stamps, as `read_ns` computes below.
    int64_t read_after_ns;  // after the later of the two
    bool coarse;
    bool may_hide;
  };
  // Fine stamps (with a nanosecond part) may hide a change 0 and 5 ms after the change but not 100
  // ms after. Whole-second stamps may hide one 100 ms and 1.5 s after but not 3 s after. One
  // fractional stamp (the fourth case) is enough to make them not coarse.
  for (const Case& c : std::vector<Case>{
           {100 * kSecond + 123'456'789, 100 * kSecond + 123'456'789, 0, false, true},
           {100 * kSecond + 123'456'789, 100 * kSecond + 200'000'001, 5'000'000, false, true},
           {100 * kSecond + 123'456'789, 100 * kSecond + 123'456'789, 100'000'000, false, false},
           {100 * kSecond + 123'456'789, 100 * kSecond, kSecond, false, false},
           {100 * kSecond, 100 * kSecond, 100'000'000, true, true},
           {100 * kSecond, 102 * kSecond, kSecond + kSecond / 2, true, true},
           {100 * kSecond, 100 * kSecond, 3 * kSecond, true, false},
       }) {
    posix::DirectoryStamps stamps;
    stamps.modified_ns = c.modified_ns;
    stamps.changed_ns = c.changed_ns;
    // For example, the sixth case gives max(100 s, 102 s) + 1.5 s = 103.5 s, which is within two
    // seconds of 102 s, so may_hide is true.
    int64_t read_ns = std::max(c.modified_ns, c.changed_ns) + c.read_after_ns;
    EXPECT_EQ(stamps.Coarse(), c.coarse) << c.modified_ns << " " << c.changed_ns;
    EXPECT_EQ(posix::StampsMayHideAChange(stamps, read_ns), c.may_hide)
        << c.modified_ns << " " << c.changed_ns << " " << c.read_after_ns;
  }
}

// After the indexed directory is renamed away and a new one appears under another case, lookup
// resolves to the new one. Once that is removed too, the path misses.
TEST_F(PosixEnvTest, LookupFollowsADirectoryThatWasReplaced) {
  WriteBytes(dir_.Sub("bbs/files/a.zip"), "old");
  EXPECT_EQ(Read("C:\\BBS\\FILES\\A.ZIP"), "old");
  std::filesystem::rename(dir_.Sub("bbs/files"), dir_.Sub("bbs/gone"));
  WriteBytes(dir_.Sub("bbs/Files/A.zip"), "new");
  EXPECT_EQ(Read("C:\\BBS\\FILES\\A.ZIP"), "new");
  std::filesystem::remove_all(dir_.Sub("bbs/Files"));
  EXPECT_EQ(Read("C:\\BBS\\FILES\\A.ZIP").front(), '<');
}

// Expected attributes per entry. A leading dot makes a name hidden. A trailing space, a FIFO and a
// dangling link count as system. A link to a regular file reports its target's 5-byte size.
TEST_F(PosixEnvTest, AttributesFollowTheRules) {
  WriteBytes(dir_.Sub("plain.txt"), "12345");
  WriteBytes(dir_.Sub(".hidden"), "");
  WriteBytes(dir_.Sub("trailing "), "");
  std::filesystem::create_directories(dir_.Sub("sub"));
  // A FIFO is neither a regular file nor a directory, which is why the table expects it to be
  // marked system.
  mkfifo(dir_.Sub("pipe").c_str(), 0600);
  std::filesystem::create_symlink(dir_.Sub("plain.txt"), dir_.Sub("link.txt"));
  std::filesystem::create_symlink(dir_.Sub("gone"), dir_.Sub("dangling"));

  struct Case {
    const char* name;
    bool directory, hidden, system;
    uint64_t size;
  } cases[] = {
      {"plain.txt", false, false, false, 5}, {".hidden", false, true, false, 0},
      {"trailing ", false, false, true, 0},  {"sub", true, false, false, 0},
      {"pipe", false, false, true, 0},       {"link.txt", false, false, false, 5},
      {"dangling", false, false, true, 0},
  };
  for (const Case& c : cases) {
    // By the stored name, and by the board's name in capitals, found through the look-up.
    for (const std::string& path : {dir_.Sub(c.name), "C:\\" + UpperCase(c.name)}) {
      FileAttributes a;
      ASSERT_TRUE(env_.GetAttributes(path, &a).ok()) << path;
      EXPECT_EQ(a.directory, c.directory) << path;
      EXPECT_EQ(a.hidden, c.hidden) << path;
      EXPECT_EQ(a.system, c.system) << path;
      EXPECT_EQ(a.size, c.size) << path;
    }
  }
}

// Directory d.zip and FIFO f.zip also match *.ZIP, so the default filter is seen to drop them.
TEST_F(PosixEnvTest, FindFilesFiltersAndSorts) {
  for (const char* name : {"b.zip", "A.ZIP", "c.txt", ".h.zip", "My Long Name.zip"}) {
    WriteBytes(dir_.Sub(name), "");
  }
  std::filesystem::create_directories(dir_.Sub("d.zip"));
  mkfifo(dir_.Sub("f.zip").c_str(), 0600);

  // Joins the returned names, each followed by "|", so order and membership are compared in one
  // string.
  auto names = [&](const std::string& pattern, SearchFilter filter) {
    std::vector<DirEntry> entries;
    EXPECT_TRUE(env_.FindFiles(pattern, filter, &entries).ok());
    std::string out;
    for (const DirEntry& e : entries) out += e.name + "|";
    return out;
  };
  // The default filter keeps only visible regular files, matched case-insensitively and sorted by
  // bytes: "A.ZIP" < "My Long Name.zip" < "b.zip".
  EXPECT_EQ(names("C:\\*.ZIP", {}), "A.ZIP|My Long Name.zip|b.zip|");
  // With all three filter flags set, the hidden file, the directory and the FIFO are listed as
  // well, in the same byte order.
  EXPECT_EQ(names("C:\\*.ZIP", {true, true, true}),
            ".h.zip|A.ZIP|My Long Name.zip|b.zip|d.zip|f.zip|");
  // A pattern can match an entry through its short alias rather than its stored name.
  EXPECT_EQ(names("C:\\MY~*.ZIP", {}), "My Long Name.zip|");  // short names match too
  // Without details the kinds come from readdir where it can tell, from a query otherwise.
  std::filesystem::create_symlink(dir_.Sub("b.zip"), dir_.Sub("link.zip"));
  std::filesystem::create_symlink(dir_.Sub("gone"), dir_.Sub("dangling.zip"));
  SearchFilter kinds_only;
  kinds_only.details = false;
  // With details off, a link to a regular file is listed, while the dangling link is left out like
  // the FIFO.
  EXPECT_EQ(names("C:\\*.ZIP", kinds_only), "A.ZIP|My Long Name.zip|b.zip|link.zip|");
  std::vector<DirEntry> entries;
  // A missing directory is an error, not an empty result.
  EXPECT_FALSE(env_.FindFiles("C:\\NOPE\\*.*", {}, &entries).ok());
}

// A pattern without wildcards returns the one stored entry it resolves to, under its stored
// spelling.
TEST_F(PosixEnvTest, FindFilesWithAPlainNameFindsItsStoredEntry) {
  WriteBytes(dir_.Sub("My Long Name.zip"), "");
  WriteBytes(dir_.Sub("game.zip"), "");
  auto found = [&](const std::string& pattern) {
    std::vector<DirEntry> entries;
    Status s = env_.FindFiles(pattern, {}, &entries);
    if (!s.ok()) return std::string("<error>");
    return entries.empty() ? std::string("<none>") : entries.front().name;
  };
  EXPECT_EQ(found("C:\\GAME.ZIP"), "game.zip");
  // Looked up by alias, the entry comes back under its long stored name.
  EXPECT_EQ(found("C:\\" + ShortNameAlias("My Long Name.zip", 0)), "My Long Name.zip");
  // A missing name in an existing directory succeeds with no entries, unlike a missing directory.
  EXPECT_EQ(found("C:\\MISSING.ZIP"), "<none>");
  EXPECT_EQ(found("C:\\NODIR\\GAME.ZIP"), "<error>");
}

// `GetShortPath` swaps each component for its alias and keeps the separators as given: "/" stays
// "/". `GetLongPath` returns the stored spellings.
TEST_F(PosixEnvTest, LongAndShortPaths) {
  WriteBytes(dir_.Sub("Board Files/Game Collection.zip"), "");
  std::string short_dir = ShortNameAlias("Board Files", 0);
  std::string short_file = ShortNameAlias("Game Collection.zip", 0);
  std::string out;
  ASSERT_TRUE(env_.GetShortPath("C:\\board files/GAME COLLECTION.ZIP", &out).ok());
  EXPECT_EQ(out, "C:\\" + short_dir + "/" + short_file);
  ASSERT_TRUE(env_.GetLongPath("C:\\" + short_dir + "\\" + short_file, &out).ok());
  EXPECT_EQ(out, "C:\\Board Files\\Game Collection.zip");
  // A component that does not exist makes the whole call fail.
  EXPECT_FALSE(env_.GetShortPath("C:\\board files\\missing.zip", &out).ok());
}

// Any number of `kDenyNone` opens coexist, and `kDenyReadWrite` needs the file held by nobody.
TEST_F(PosixEnvTest, SharedOpensCoexistAndExclusiveOpensRefuse) {
  WriteBytes(dir_.Sub("f.dat"), "x");
  std::unique_ptr<File> a, b, c;
  ASSERT_TRUE(Open("C:\\F.DAT", Share::kDenyNone, &a).ok());
  EXPECT_TRUE(Open("C:\\F.DAT", Share::kDenyNone, &b).ok());
  EXPECT_FALSE(Open("C:\\F.DAT", Share::kDenyReadWrite, &c).ok());
  a.reset();
  b.reset();
  ASSERT_TRUE(Open("C:\\F.DAT", Share::kDenyReadWrite, &c).ok());
  // While the exclusive holder is open, even a `kDenyNone` open is refused.
  EXPECT_FALSE(Open("C:\\F.DAT", Share::kDenyNone, &a).ok());
}

// A truncating open that cannot get past a holder must fail before touching the contents.
TEST_F(PosixEnvTest, TruncatingOpenLeavesAHeldFileAlone) {
  WriteBytes(dir_.Sub("held.dat"), "precious");
  std::unique_ptr<File> holder, other;
  ASSERT_TRUE(Open("C:\\HELD.DAT", Share::kDenyReadWrite, &holder).ok());
  EXPECT_FALSE(env_.OpenFile("C:\\HELD.DAT", Access::kWrite, Share::kDenyNone,
                             Disposition::kCreateAlways, &other)
                   .ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("held.dat")), "precious");
}

// The target takes the work file's bytes but keeps its own mode (0640), and the work file is gone.
TEST_F(PosixEnvTest, ReplaceFileSwapsWholeContentAndKeepsTheMode) {
  WriteBytes(dir_.Sub("live.dat"), "old content");
  chmod(dir_.Sub("live.dat").c_str(), 0640);
  WriteBytes(dir_.Sub("work.dat"), "new");
  ASSERT_TRUE(env_.ReplaceFile("C:\\WORK.DAT", "C:\\LIVE.DAT").ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("live.dat")), "new");
  EXPECT_FALSE(Exists(dir_.Sub("work.dat")));
  struct stat st {};
  stat(dir_.Sub("live.dat").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Any holder on the target, even one that shares, blocks replacement, and both files stay as they
// were.
TEST_F(PosixEnvTest, ReplaceFileRefusesAHeldTargetAndTheSameFile) {
  WriteBytes(dir_.Sub("live.dat"), "old");
  WriteBytes(dir_.Sub("work.dat"), "new");
  {
    std::unique_ptr<File> holder;
    ASSERT_TRUE(Open("C:\\LIVE.DAT", Share::kDenyNone, &holder).ok());
    EXPECT_FALSE(env_.ReplaceFile("C:\\WORK.DAT", "C:\\LIVE.DAT").ok());
    EXPECT_EQ(ReadBytes(dir_.Sub("live.dat")), "old");
    EXPECT_EQ(ReadBytes(dir_.Sub("work.dat")), "new");
  }
  // Two spellings that resolve to the same file are refused rather than renamed onto themselves.
  EXPECT_FALSE(env_.ReplaceFile("C:\\LIVE.DAT", "c:\\live.dat").ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("live.dat")), "old");
}

// An open handle, even a sharing one, blocks both deleting the file and copying over it; once it
// is closed, both succeed.
TEST_F(PosixEnvTest, DeleteAndCopyRespectHolders) {
  WriteBytes(dir_.Sub("a.dat"), "a");
  WriteBytes(dir_.Sub("b.dat"), "b");
  std::unique_ptr<File> holder;
  ASSERT_TRUE(Open("C:\\B.DAT", Share::kDenyNone, &holder).ok());
  EXPECT_FALSE(env_.DeleteFile("C:\\B.DAT").ok());
  EXPECT_FALSE(env_.CopyFile("C:\\A.DAT", "C:\\B.DAT").ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("b.dat")), "b");
  holder.reset();
  EXPECT_TRUE(env_.CopyFile("C:\\A.DAT", "C:\\B.DAT").ok());
  EXPECT_EQ(ReadBytes(dir_.Sub("b.dat")), "a");
  EXPECT_TRUE(env_.DeleteFile("C:\\B.DAT").ok());
  EXPECT_FALSE(Exists(dir_.Sub("b.dat")));
}

// Deleting a symlink removes only the link; the directory and file it points at survive.
TEST_F(PosixEnvTest, DeletingALinkRemovesTheLinkOnly) {
  std::filesystem::create_directories(dir_.Sub("dir"));
  WriteBytes(dir_.Sub("target.txt"), "kept");
  std::filesystem::create_symlink(dir_.Sub("dir"), dir_.Sub("to_dir"));
  std::filesystem::create_symlink(dir_.Sub("target.txt"), dir_.Sub("to_file"));
  EXPECT_TRUE(env_.DeleteFile("C:\\TO_DIR").ok());
  EXPECT_TRUE(env_.DeleteFile("C:\\TO_FILE").ok());
  EXPECT_FALSE(Exists(dir_.Sub("to_dir")));
  EXPECT_TRUE(Exists(dir_.Sub("dir")));
  EXPECT_EQ(ReadBytes(dir_.Sub("target.txt")), "kept");
}

// A shared flock taken by another process must be honoured by the Env's share modes.
TEST_F(PosixEnvTest, LockHeldByAnotherProcessIsSeen) {
  WriteBytes(dir_.Sub("shared.dat"), "x");
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = open(dir_.Sub("shared.dat").c_str(), O_RDONLY);
    // The child holds a shared flock on a raw descriptor, sends one byte to the parent, then waits
    // for a byte back before exiting.
    flock(fd, LOCK_SH);
    char byte = 'h';
    (void)!write(to_parent[1], &byte, 1);
    (void)!read(to_child[0], &byte, 1);
    _exit(0);
  }
  char byte;
  // Blocks until the child holds its lock, so the checks below cannot race ahead of it.
  ASSERT_EQ(read(to_parent[0], &byte, 1), 1);
  std::unique_ptr<File> file;
  // A shared lock held elsewhere rules out an exclusive open but allows a sharing one.
  EXPECT_FALSE(Open("C:\\SHARED.DAT", Share::kDenyReadWrite, &file).ok());
  EXPECT_TRUE(Open("C:\\SHARED.DAT", Share::kDenyNone, &file).ok());
  file.reset();
  (void)!write(to_child[1], &byte, 1);
  int status = 0;
  // The child's flock goes away with its descriptor when it exits, so the exclusive open below can
  // succeed.
  waitpid(child, &status, 0);
  EXPECT_TRUE(Open("C:\\SHARED.DAT", Share::kDenyReadWrite, &file).ok());
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
}

// One instance lock per board directory, stored as .marlwick.lock in that directory and kept after
// release.
TEST_F(PosixEnvTest, OneCopyPerBoardWhoeverStartsIt) {
  std::filesystem::create_directories(dir_.Sub("board"));
  std::filesystem::create_directories(dir_.Sub("other"));
  std::string board = dir_.Sub("board");
  std::unique_ptr<InstanceLock> first, second, elsewhere;
  ASSERT_TRUE(env_.AcquireInstanceLock(board, &first).ok());
  EXPECT_TRUE(Exists(dir_.Sub("board/.marlwick.lock")));
  // A second acquire in the same process is refused with a sharing violation, not a generic error.
  EXPECT_TRUE(env_.AcquireInstanceLock(board, &second).sharing_violation());
  // Another process, with another environment, is refused too.
  pid_t child = fork();
  // The child moves `XDG_RUNTIME_DIR` and `TMPDIR` to a missing path, so refusal cannot depend on
  // where those point; it exits 0 only if it sees the sharing violation.
  if (child == 0) {
    setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    setenv("TMPDIR", "/nonexistent", 1);
    std::unique_ptr<InstanceLock> other;
    _exit(Env::Default().AcquireInstanceLock(board, &other).sharing_violation() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(env_.AcquireInstanceLock(dir_.Sub("other"), &elsewhere).ok());  // another board

  // A later start knocks; the running copy hears it once.
  EXPECT_FALSE(first->TakeActivationRequest());
  env_.ActivatePrevInstance(board);
  EXPECT_TRUE(first->TakeActivationRequest());
  EXPECT_FALSE(first->TakeActivationRequest());
  EXPECT_FALSE(elsewhere->TakeActivationRequest());

  first.reset();
  // Once the holder is released, the board can be locked again.
  EXPECT_TRUE(env_.AcquireInstanceLock(board, &second).ok());
  EXPECT_TRUE(Exists(dir_.Sub("board/.marlwick.lock")));  // never deleted
}

// Creating through a planted symlink fails without creating its target. When root works in a
// directory owned by someone else, new files take the directory's owner and group.
TEST_F(PosixEnvTest, NewFilesBelongToTheirDirectoryAndAreNeverCreatedThroughALink) {
  std::filesystem::create_directories(dir_.Sub("board"));
  std::unique_ptr<File> file;
  // A link planted where a file is to be created leads nowhere: nothing is created there.
  std::filesystem::create_symlink(dir_.Sub("elsewhere"), dir_.Sub("board/SPOOL.NET"));
  EXPECT_FALSE(env_.OpenFile(dir_.Sub("board/SPOOL.NET"), Access::kAppend, Share::kDenyNone,
                             Disposition::kOpenAlways, &file)
                   .ok());
  EXPECT_FALSE(Exists(dir_.Sub("elsewhere")));
  // Only the link check runs without root; the ownership checks need chown.
  if (geteuid() != 0) GTEST_SKIP() << "giving files away needs root";
  // A root run on a board owned by another user leaves files that user can write.
  ASSERT_EQ(chown(dir_.Sub("board").c_str(), 4242, 4343), 0);
  WriteBytes(dir_.Sub("board/OLD.DAT"), "old");
  ASSERT_TRUE(env_.OpenFile(dir_.Sub("board/NEW.DAT"), Access::kWrite, Share::kDenyNone,
                            Disposition::kCreateAlways, &file)
                  .ok());
  ASSERT_TRUE(env_.OpenFile(dir_.Sub("board/OLD.DAT"), Access::kWrite, Share::kDenyNone,
                            Disposition::kOpenAlways, &file)
                  .ok());
  file.reset();
  ASSERT_TRUE(env_.CopyFile(dir_.Sub("board/OLD.DAT"), dir_.Sub("board/COPY.DAT")).ok());
  struct stat made {
  }, copied{}, kept{};
  stat(dir_.Sub("board/NEW.DAT").c_str(), &made);
  stat(dir_.Sub("board/COPY.DAT").c_str(), &copied);
  stat(dir_.Sub("board/OLD.DAT").c_str(), &kept);
  // The file created by `OpenFile` takes the directory's uid and gid.
  EXPECT_EQ(made.st_uid, 4242u);
  EXPECT_EQ(made.st_gid, 4343u);
  // A work copy is the run's alone, even in a directory it gives new files away in.
  EXPECT_EQ(copied.st_uid, 0u);
  EXPECT_EQ(copied.st_mode & 07777, 0600u);
  EXPECT_EQ(kept.st_uid, 0u);  // a file this run did not create keeps its owner
}

// Failure messages read "<operation> <path>: <strerror text> (<errno name>)".
TEST_F(PosixEnvTest, FailureLinesSayWhatWasAskedWhereAndWhy) {
  // A live file whose place a directory took: the rename is what fails.
  WriteBytes(dir_.Sub("WORK.BIN"), "new");
  chmod(dir_.Sub("WORK.BIN").c_str(), 0600);
  std::filesystem::create_directories(dir_.Sub("GAMES.BIN"));
  // GAMES.BIN is a directory, so the rename at the end of `ReplaceFile` fails with `EISDIR`. Only
  // the POSIX path appears, because that is what was passed.
  Status renamed = env_.ReplaceFile(dir_.Sub("WORK.BIN"), dir_.Sub("GAMES.BIN"));
  EXPECT_EQ(renamed.message(), "rename " + dir_.Sub("GAMES.BIN") + ": Is a directory (EISDIR)");
  // Where the board path is not the POSIX one, both are named.
  Status full =
      posix::ErrnoError(ENOSPC, "write", "C:\\BBS\\FILEDB\\GAMES.BIN", "/srv/bbs/FILEDB/GAMES.BIN");
  // When the board path and the POSIX path differ, the POSIX one follows in parentheses.
  EXPECT_EQ(full.message(),
            "write C:\\BBS\\FILEDB\\GAMES.BIN (/srv/bbs/FILEDB/GAMES.BIN): No space left on device "
            "(ENOSPC)");
  // A sharing violation is worded as a flock failure with `EAGAIN`.
  EXPECT_EQ(posix::SharingViolation("C:\\BBS\\X.DAT").message(),
            "flock C:\\BBS\\X.DAT: File is in use by another program (EAGAIN)");
}

// Names in the board's temp directory that lead to a file outside it: a symlink, and a second hard
// link (link count 2).
TEST_F(PosixEnvTest, WorkNamesNeverLeadElsewhere) {
  // A file outside the board that someone links in under a name this program writes.
  WriteBytes(dir_.Sub("victim"), "victim");
  std::filesystem::create_directories(dir_.Sub("temp"));
  std::filesystem::create_symlink(dir_.Sub("victim"), dir_.Sub("temp/SOFT.DAT"));
  std::filesystem::create_hard_link(dir_.Sub("victim"), dir_.Sub("temp/HARD.DAT"));
  struct Case {
    const char* name;
    Access access;
    Disposition disposition;
    bool opens;
  } cases[] = {
      {"SOFT.DAT", Access::kRead, Disposition::kOpenExisting, false},
      {"SOFT.DAT", Access::kAppend, Disposition::kOpenAlways, false},
      {"SOFT.DAT", Access::kWrite, Disposition::kCreateAlways, false},
      // Another name of a file may be read, never written or emptied.
      {"HARD.DAT", Access::kRead, Disposition::kOpenExisting, true},
      {"HARD.DAT", Access::kReadWrite, Disposition::kOpenExisting, false},
      {"HARD.DAT", Access::kWrite, Disposition::kCreateAlways, false},
  };
  for (const Case& c : cases) {
    // The access enum is printed as its integer so each failing case can be told apart.
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.access)));
    std::unique_ptr<File> file;
    Status s =
        env_.OpenFile(dir_.Sub("temp/") + c.name, c.access, Share::kDenyNone, c.disposition, &file);
    EXPECT_EQ(s.ok(), c.opens) << s.message();
    if (!c.opens) {
      // Every refusal is reported through `untrusted()`, not as an ordinary open failure.
      EXPECT_TRUE(s.untrusted()) << s.message();
    }
  }
  // The board's own files in its directories are read through links.
  std::unique_ptr<File> linked;
  // `OpenFileThroughLinks` reads through the same symlink that `OpenFile` refused.
  EXPECT_TRUE(env_.OpenFileThroughLinks(dir_.Sub("temp/SOFT.DAT"), Access::kRead, Share::kDenyNone,
                                        Disposition::kOpenExisting, &linked)
                  .ok());
  linked.reset();
  // A work copy is never made through a link, nor does a link's target take a live file's
  // place.
  WriteBytes(dir_.Sub("temp/LIVE.DAT"), "live");
  // Neither link name may serve as a copy destination or as the source that takes a live file's
  // place. Both the outside file and the live file keep their bytes.
  EXPECT_TRUE(env_.CopyFile(dir_.Sub("temp/LIVE.DAT"), dir_.Sub("temp/SOFT.DAT")).untrusted());
  EXPECT_TRUE(env_.CopyFile(dir_.Sub("temp/LIVE.DAT"), dir_.Sub("temp/HARD.DAT")).untrusted());
  EXPECT_TRUE(env_.ReplaceFile(dir_.Sub("temp/SOFT.DAT"), dir_.Sub("temp/LIVE.DAT")).untrusted());
  EXPECT_TRUE(env_.ReplaceFile(dir_.Sub("temp/HARD.DAT"), dir_.Sub("temp/LIVE.DAT")).untrusted());
  EXPECT_EQ(ReadBytes(dir_.Sub("victim")), "victim");
  EXPECT_EQ(ReadBytes(dir_.Sub("temp/LIVE.DAT")), "live");
}

// `ReplaceFile` accepts a source only if neither group nor others can write it and it belongs to
// the running user.
TEST_F(PosixEnvTest, OnlyPrivateFilesTakeALiveFilesPlace) {
  WriteBytes(dir_.Sub("LIVE.DAT"), "live");
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;  // 0 for the test's own user
    bool replaces;
  } cases[] = {
      {"private", 0600, 0, true},
      {"readable by others", 0644, 0, true},
      {"writable by the group", 0660, 0, false},
      {"writable by anyone", 0666, 0, false},
      {"another user's", 0600, 4242, false},
  };
  // Tracks what LIVE.DAT should hold: the last source that replaced it, unchanged after each
  // refusal.
  std::string live = "live";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The another-owner case needs chown, so it is skipped without root.
    if (c.owner != 0 && geteuid() != 0) continue;  // only root can give a file away
    // Recreated each pass, since a successful replace consumed the previous work file.
    WriteBytes(dir_.Sub("WORK.DAT"), c.name);
    ASSERT_EQ(chmod(dir_.Sub("WORK.DAT").c_str(), c.mode), 0);
    if (c.owner != 0) {
      ASSERT_EQ(chown(dir_.Sub("WORK.DAT").c_str(), c.owner, c.owner), 0);
    }
    Status s = env_.ReplaceFile(dir_.Sub("WORK.DAT"), dir_.Sub("LIVE.DAT"));
    EXPECT_EQ(s.ok(), c.replaces) << s.message();
    EXPECT_EQ(s.untrusted(), !c.replaces);
    if (c.replaces) live = c.name;
    EXPECT_EQ(ReadBytes(dir_.Sub("LIVE.DAT")), live);
  }
}

TEST_F(PosixEnvTest, InstanceLockIsARegularFileOnly) {
  // What a local user could put in the lock file's place: each is refused at once, saying
  // what stands there, and nothing it leads to is touched.
  WriteBytes(dir_.Sub("private"), "secret");
  chmod(dir_.Sub("private").c_str(), 0600);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> plant;
    const char* said;
  } cases[] = {
      {"link",
       [&](const std::string& p) { std::filesystem::create_symlink(dir_.Sub("private"), p); },
       "symbolic link"},
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }, "FIFO"},
      {"directory", [](const std::string& p) { std::filesystem::create_directory(p); },
       "directory"},
      {"hard link",
       [&](const std::string& p) { std::filesystem::create_hard_link(dir_.Sub("private"), p); },
       "2 names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string board = dir_.Sub(std::string("board-") + c.name);
    std::filesystem::create_directories(board);
    c.plant(board + "/.marlwick.lock");
    std::unique_ptr<InstanceLock> lock;
    Status s = env_.AcquireInstanceLock(board, &lock);
    EXPECT_TRUE(s.untrusted());
    EXPECT_NE(s.message().find(c.said), std::string::npos) << s.message();
    EXPECT_EQ(lock, nullptr);
  }
  struct stat st {};
  stat(dir_.Sub("private").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadBytes(dir_.Sub("private")), "secret");
}

// A width of 4 on "caf" plus a two-byte UTF-8 sequence cuts at 3 bytes rather than splitting the
// sequence; padding to width 4 then adds one space.
TEST(PosixCharacterCutTest, Utf8NamesStayWholeWhateverTheBoardsCharset) {
  ScopedEnvVar charset("MARLWICK_CHARSET", "");
  EXPECT_EQ(CharacterCut("caf\xC3\xA9", 4), 3u);
  EXPECT_EQ(PadString("caf\xC3\xA9", 4, " ", "PAD_RIGHT"), "caf ");
}

// The result is wrapped in single quotes. An inner quote becomes '\'' (close, escaped quote,
// reopen), and % is left alone.
TEST(PosixQuoteTest, SingleQuotesForTheShell) {
  EXPECT_EQ(QuoteForInterpreter("/f/a b.zip"), "'/f/a b.zip'");
  EXPECT_EQ(QuoteForInterpreter("%2it's"), "'%2it'\\''s'");
}

// Two calls give different names. Both are board paths starting with the directory and prefix
// passed, and each file already exists and is empty.
TEST_F(PosixEnvTest, UniqueTempFilesAreNewAndEmpty) {
  std::string a, b;
  ASSERT_TRUE(env_.CreateUniqueTempFile("C:\\", "mw", &a).ok());
  ASSERT_TRUE(env_.CreateUniqueTempFile("C:\\", "mw", &b).ok());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(0, 5), "C:\\mw");
  EXPECT_EQ(Read(a), "");
}

// Board text is shown in the locale's charset; the locale is the process's, so each case sets
// it and the test puts the C locale back.
TEST(BoardTextDisplayTest, ShowsBoardTextInTheLocalesCharset) {
  // `board_charset` sets `MARLWICK_CHARSET` for the case. In the C locale the text passes through
  // unchanged, as it does when board and locale are both UTF-8.
  struct Case {
    const char* locale;
    const char* board_charset;
    std::string board_text;
    std::string shown;
  } cases[] = {
      {"C.UTF-8", "", "caf\xE9 \x93quoted\x94", "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"C.UTF-8", "CP437", "\x82t\x82", "\xC3\xA9t\xC3\xA9"},
      {"C.UTF-8", "UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},  // the same charset: unchanged
      {"C", "", "caf\xE9", "caf\xE9"},                     // only ASCII known: unchanged
  };
  for (const Case& c : cases) {
    ScopedEnvVar charset("MARLWICK_CHARSET", c.board_charset);
    // `setlocale` returns null when the locale is not installed, which fails the case instead of
    // testing the wrong charset.
    ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
    EXPECT_EQ(BoardTextDisplay().Show(c.board_text), c.shown) << c.locale << " " << c.board_charset;
  }
  // Restores the C locale, because the setting is process-wide and later tests in this binary
  // would see it.
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace marlwick
