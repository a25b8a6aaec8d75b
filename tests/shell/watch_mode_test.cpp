#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "shell/handover_protocol.h"
#include "shell/sync_fixture.h"
#include "support/wait.h"

namespace marlwick::testing_support {
namespace {

// An unprivileged user that is not the board's owner (the tests' boards are root's).
constexpr uid_t kNobody = 65534;

// In a child process: becomes kNobody, or ends.
void BecomeNobody() {
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
}

// Runs `body` in a child process that has become kNobody; its exit status, -1 when it did not
// exit.
int AsNobody(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    BecomeNobody();
    _exit(body());
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The built program in watch mode, in the current directory, its standard error in a file;
// as kNobody when `as_nobody`.
class WatcherProcess {
 public:
  explicit WatcherProcess(const std::string& log, bool as_nobody = false,
                          const std::string& report = "")
      : log_(log) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ == 0) {
      if (as_nobody) BecomeNobody();
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(fd, 2);
      std::string binary = MARLWICK_BINARY;
      std::string report_argument = "--report=" + report;
      char* argv[] = {binary.data(), const_cast<char*>("--watch"),
                      report.empty() ? nullptr : report_argument.data(), nullptr};
      execv(binary.c_str(), argv);
      _exit(127);
    }
    close(fd);
  }
  ~WatcherProcess() {
    if (pid_ > 0) Stop(SIGKILL);
  }

  bool started() const { return pid_ > 0; }
  // True once it started and finished its synchronisation of the whole board.
  bool FirstRunDone() const {
    return started() && WaitUntil([&] { return Summaries("marlwick") == 1; });
  }
  // Its standard error so far, line by line.
  std::vector<std::string> Lines() const { return testing_support::Lines(ReadBytes(log_), "\n"); }
  // How many of its lines begin with `start`.
  size_t LinesBeginning(const std::string& start) const {
    size_t n = 0;
    for (const std::string& line : Lines()) n += line.rfind(start, 0) == 0 ? 1 : 0;
    return n;
  }
  // How many of its summary lines ("marlwick: 3 files added, ...") are led by `lead`.
  size_t Summaries(const std::string& lead) const {
    size_t n = 0;
    for (char digit = '0'; digit <= '9'; ++digit) n += LinesBeginning(lead + ": " + digit);
    return n;
  }
  // The processor time it has used so far, in clock ticks.
  long CpuTicks() const {
    std::string stat = ReadBytes("/proc/" + std::to_string(pid_) + "/stat");
    // After the parenthesised command name: state and eleven more fields, then utime, stime.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skipped;
    for (int i = 0; i < 11; ++i) fields >> skipped;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
  }
  // Sends the signal and returns the exit status, -1 when it did not exit.
  int Stop(int signal_number) {
    kill(pid_, signal_number);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
};

// A board of two databases watched with a settle time of one second.
class WatchModeTest : public SyncTest {
 protected:
  WatchModeTest() : settle_("MARLWICK_SETTLE_SECONDS", "1") {
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                           MakeDatabase("DOCS", board_.BoardPath("FILES\\DOCS"), "A")});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    for (const char* directory : {"FILES/UPLOADS", "FILES/DOCS", "INCOMING"}) {
      std::filesystem::create_directories(board_.RootPath(directory));
    }
    WriteBytes(board_.RootPath("FILES/UPLOADS/old.txt"), "old");
    board_.WriteFileDatabase("UPLOADS", {{MakeFileRecord("OLD.TXT", "Old"), "old"}});
    board_.WriteFileDatabase("DOCS", {});
  }

  // The records' file names of a database.
  std::vector<std::string> Names(const std::string& database) const {
    std::vector<std::string> names;
    for (const FileEntry& entry : Database(database)) {
      names.push_back(Trim(entry.record.Text(FileRecordLayout::kFileName)));
    }
    return names;
  }
  bool Holds(const std::string& database, const std::string& name) const {
    std::vector<std::string> names = Names(database);
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  ScopedEnvVar settle_;
};

TEST_F(WatchModeTest, NewRenamedSlowAndDeletedFilesAreRecordedOnceTheySettle) {
  WatcherProcess watcher(dir_.Sub("watch.log"));
  ASSERT_TRUE(watcher.FirstRunDone());

  WriteBytes(board_.RootPath("FILES/UPLOADS/copied.txt"), "copied");
  WriteBytes(board_.RootPath("INCOMING/moved.txt"), "moved");
  std::filesystem::rename(board_.RootPath("INCOMING/moved.txt"),
                          board_.RootPath("FILES/DOCS/moved.txt"));
  EXPECT_TRUE(WaitUntil([&] { return Holds("UPLOADS", "COPIED.TXT"); }));
  EXPECT_TRUE(WaitUntil([&] { return Holds("DOCS", "MOVED.TXT"); }));

  // Written slowly: nothing while it is open, one record of its whole size after the last write.
  {
    std::unique_ptr<File> slow;
    ASSERT_TRUE(Env::Default()
                    .OpenFile(board_.Path(BoardDir::kHome, "../FILES/UPLOADS/slow.txt"),
                              Access::kWrite, Share::kDenyNone, Disposition::kCreateAlways, &slow)
                    .ok());
    for (int part = 0; part < 3; ++part) {
      ASSERT_TRUE(slow->Append("part " + std::to_string(part) + "\n").ok());
      // A deletion meanwhile waits too: its run would add the file half written.
      if (part == 0) std::filesystem::remove(board_.RootPath("FILES/UPLOADS/old.txt"));
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    EXPECT_FALSE(Holds("UPLOADS", "SLOW.TXT"));
    EXPECT_TRUE(Holds("UPLOADS", "OLD.TXT"));
    ASSERT_TRUE(slow->Close().ok());
  }
  ASSERT_TRUE(WaitUntil([&] { return Holds("UPLOADS", "SLOW.TXT"); }));
  EXPECT_FALSE(Holds("UPLOADS", "OLD.TXT"));
  for (const FileEntry& entry : Database("UPLOADS")) {
    if (Trim(entry.record.Text(FileRecordLayout::kFileName)) == "SLOW.TXT") {
      EXPECT_EQ(entry.record.Int(FileRecordLayout::kFileSize), 21);
    }
  }

  EXPECT_TRUE(WaitUntil([&] { return watcher.Summaries("marlwick: UPLOADS") == 2; }));

  // The run log keeps the whole board's run and adds each database's entries after a header.
  std::string log = ReadBytes(Home("MARLWICK.LOG"));
  for (const char* entry :
       {"Added..:  COPIED.TXT", "Added..:  MOVED.TXT", "Added..:  SLOW.TXT", "Removed:  OLD.TXT"}) {
    EXPECT_NE(log.find(entry), std::string::npos) << entry;
  }
  size_t headers = 0;
  for (size_t at = 0; (at = log.find("Marlwick Log - ", at)) != std::string::npos; ++at) ++headers;
  // The whole board's run, then one run for DOCS and two for UPLOADS, each with entries.
  EXPECT_EQ(headers, 4u) << ReadBytes(dir_.Sub("watch.log"));
  EXPECT_EQ(watcher.Stop(SIGTERM), 128 + SIGTERM);
}

TEST_F(WatchModeTest, ABurstGivesOneSynchronisationPerDatabase) {
  // Its report, written into a watched directory after each run, starts no run of its own.
  WatcherProcess watcher(dir_.Sub("watch.log"), false, board_.RootPath("FILES/DOCS/report.json"));
  ASSERT_TRUE(watcher.FirstRunDone());
  for (int i = 0; i < 200; ++i) {
    std::string name = "f" + std::to_string(i) + ".txt";
    WriteBytes(board_.RootPath("FILES/" + std::string(i % 2 ? "UPLOADS/" : "DOCS/") + name), name);
  }
  // DOCS lists the report too: the first run of DOCS found it there.
  ASSERT_TRUE(WaitUntil(
      [&] { return Database("UPLOADS").size() == 101 && Database("DOCS").size() == 101; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // no further synchronisation
  EXPECT_EQ(watcher.Summaries("marlwick: UPLOADS"), 1u);
  EXPECT_EQ(watcher.Summaries("marlwick: DOCS"), 1u);
  EXPECT_EQ(watcher.Stop(SIGINT), 128 + SIGINT);
}

TEST_F(WatchModeTest, AFileThatCameAndWentLeavesNothingWaitingAndAHardLinkCountsAtOnce) {
  WatcherProcess watcher(dir_.Sub("watch.log"));
  ASSERT_TRUE(watcher.FirstRunDone());
  // An upload's temporary name, gone before it settled: no run, and no wait on nothing.
  WriteBytes(board_.RootPath("FILES/UPLOADS/upload.part"), "part");
  std::filesystem::remove(board_.RootPath("FILES/UPLOADS/upload.part"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long before = watcher.CpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_LT(watcher.CpuTicks() - before, sysconf(_SC_CLK_TCK) / 2);  // asleep, not spinning
  EXPECT_EQ(watcher.Summaries("marlwick: UPLOADS"), 0u);

  // A hard link is whole when made: no one closes it after writing.
  WriteBytes(board_.RootPath("INCOMING/linked.txt"), "linked");
  std::filesystem::create_hard_link(board_.RootPath("INCOMING/linked.txt"),
                                    board_.RootPath("FILES/DOCS/linked.txt"));
  EXPECT_TRUE(WaitUntil([&] { return Holds("DOCS", "LINKED.TXT"); }));
  EXPECT_EQ(watcher.Stop(SIGTERM), 128 + SIGTERM);
}

TEST_F(WatchModeTest, ANewDatabaseIsWatchedAndAStartBesideTheWatcherIsTurnedAway) {
  WatcherProcess watcher(dir_.Sub("watch.log"));
  ASSERT_TRUE(watcher.FirstRunDone());

  std::filesystem::create_directories(board_.RootPath("FILES/NEW"));
  board_.WriteFileDatabase("NEWAREA", {});
  board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                         MakeDatabase("DOCS", board_.BoardPath("FILES\\DOCS"), "A"),
                         MakeDatabase("NEWAREA", board_.BoardPath("FILES\\NEW"), "A")});
  ASSERT_TRUE(WaitUntil([&] {
    return watcher.LinesBeginning("marlwick: the configuration was read again; 3 directories") == 1;
  }));
  WriteBytes(board_.RootPath("FILES/NEW/fresh.txt"), "fresh");
  EXPECT_TRUE(WaitUntil([&] { return Holds("NEWAREA", "FRESH.TXT"); }));

  // A window start (no /Q) would only stand beside it.
  Outcome window = RunProgram("/FBBS");
  EXPECT_EQ(window.status, 2);
  EXPECT_NE(window.output.find("marlwick: a watcher (marlwick --watch, process "),
            std::string::npos)
      << window.output;

  // Stopped, it leaves every database whole.
  EXPECT_EQ(watcher.Stop(SIGTERM), 128 + SIGTERM);
  EXPECT_EQ(Names("UPLOADS"), std::vector<std::string>{"OLD.TXT"});
  EXPECT_EQ(Names("NEWAREA"), std::vector<std::string>{"FRESH.TXT"});
}

TEST_F(WatchModeTest, AQuietRunAndARestoreAreHandedToTheWatcher) {
  WatcherProcess watcher(dir_.Sub("watch.log"));
  ASSERT_TRUE(watcher.FirstRunDone());

  // Silent under cron, as a quiet run; the watcher ran the whole board once more.
  Outcome quiet = RunProgram("/Q");
  EXPECT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(quiet.output, "");
  EXPECT_EQ(watcher.Summaries("marlwick"), 2u);
  // Its report is the watcher's run, written where this start asked for it.
  Outcome reported = RunProgram("/Q --report=" + dir_.Sub("handed.json"));
  EXPECT_EQ(reported.status, 0) << reported.output;
  std::string report = ReadBytes(dir_.Sub("handed.json"));
  EXPECT_NE(report.find("\"mode\": \"watch\""), std::string::npos) << report;
  EXPECT_NE(report.find("\"status\": 0"), std::string::npos) << report;
  EXPECT_EQ(watcher.Summaries("marlwick"), 3u);

  std::filesystem::remove(board_.RootPath("FILES/UPLOADS/old.txt"));
  ASSERT_TRUE(WaitUntil([&] { return !Holds("UPLOADS", "OLD.TXT"); }));
  Outcome restore = RunProgram("--restore uploads");
  EXPECT_EQ(restore.status, 0) << restore.output;
  EXPECT_EQ(restore.output, "Restored 1 record to UPLOADS.\n");
  EXPECT_TRUE(Holds("UPLOADS", "OLD.TXT"));

  // A database that fails fails the run the start handed over, and says so.
  board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                         MakeDatabase("AWAY", "Q:\\FILES", "A")});
  Outcome failing = RunProgram("/Q");
  EXPECT_EQ(failing.status, 3);
  EXPECT_NE(failing.output.find("marlwick: the run wrote 2 lines to BRDERROR.LOG"),
            std::string::npos)
      << failing.output;
  EXPECT_EQ(watcher.Stop(SIGTERM), 128 + SIGTERM);
}

TEST_F(WatchModeTest, OnlyTheBoardsOwnerOrRootIsServedOrBelieved) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
  // Another user may read the board, as on a shared machine.
  std::filesystem::permissions(
      dir_.path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
      std::filesystem::perm_options::add);
  ASSERT_EQ(RunProgram("/Q").status, 0);  // makes the lock file, which anyone may read

  {
    WatcherProcess watcher(dir_.Sub("watch.log"));
    ASSERT_TRUE(watcher.FirstRunDone());
    // Asked by another user, the watcher closes without an answer and runs nothing.
    int asked = AsNobody([] {
      std::string answer = "unset";
      Status s = Env::Default().AskRunningCopy(
          ".", EncodeHandoverRequest({HandoverRequest::Kind::kSynchronise, "", std::nullopt}),
          kMaxHandoverAnswer, &answer);
      return !s.ok() || answer.empty() ? 0 : 1;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadBytes(dir_.Sub("watch.log")).find("was refused") != std::string::npos; }));
    EXPECT_EQ(watcher.Summaries("marlwick"), 1u);
    EXPECT_EQ(watcher.Stop(SIGTERM), 128 + SIGTERM);
  }

  // A "watcher" that another user started holds the lock and answers on the board's channel:
  // it is not believed, and the start ends as beside any other copy.
  WatcherProcess impostor(dir_.Sub("impostor.log"), true);
  ASSERT_TRUE(impostor.FirstRunDone()) << ReadBytes(dir_.Sub("impostor.log"));
  Outcome quiet = RunProgram("/Q");
  EXPECT_EQ(quiet.status, 2);
  EXPECT_NE(quiet.output.find("is not believed"), std::string::npos) << quiet.output;
  EXPECT_EQ(impostor.Stop(SIGTERM), 128 + SIGTERM);
}

}  // namespace
}  // namespace marlwick::testing_support
