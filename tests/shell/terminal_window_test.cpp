#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "shell/sync_fixture.h"
#include "support/wait.h"

namespace marlwick::testing_support {
namespace {

// The built program in a real terminal: a tmux server of the test's own, driven by keys and
// read from its screen.
class TerminalWindowTest : public SyncTest {
 protected:
  TerminalWindowTest() : socket_("marlwick-test-" + std::to_string(getpid())) {
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES"), "A")});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    WriteBytes(board_.RootPath("FILES/new.txt"), "new");
  }
  ~TerminalWindowTest() override { Tmux("kill-server"); }

  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is needed";
  }

  std::string Tmux(const std::string& arguments) {
    std::string command = "tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
      pclose(pipe);
    }
    return out;
  }
  // Each start gets a session of its own: killing the server's last session ends the server,
  // and a session started at that moment can be lost with it.
  void StartSession(const std::string& size, const std::string& command) {
    session_ = "window" + std::to_string(++sessions_started_);
    Tmux("new-session -d -s " + session_ + " " + size + " '" + command + "'");
  }
  std::string Screen() { return Tmux("capture-pane -p -t " + session_); }
  void Keys(const std::string& keys) { Tmux("send-keys -t " + session_ + " " + keys); }
  // Waits for the text to show (or, with `shown` false, to go): a loaded machine starts tmux
  // slowly.
  bool WaitFor(const std::string& text, bool shown = true) {
    return WaitUntil([&] { return (Screen().find(text) != std::string::npos) == shown; });
  }

  // The program's window in a new session of `size` ("-x 90 -y 26"), under `environment`
  // ("TERM=xterm"); its exit status lands in `status_file`, then the pane stays a while.
  void StartWindow(const std::string& size, const std::string& environment,
                   const std::string& status_file, const std::string& switches = "") {
    StartSession(size, "cd " + Home("") + " && " + environment +
                           " MARLWICK_DRIVE_C=" + dir_.Sub("C") + " " + MARLWICK_BINARY + " " +
                           switches + "; echo EXIT=$? > " + status_file + "; sleep 30");
  }

  std::string socket_;
  std::string session_;
  int sessions_started_ = 0;
};

TEST_F(TerminalWindowTest, UpdateThenAboutThenClose) {
  std::string status_file = dir_.Sub("status");
  std::string command = "cd " + Home("") + " && TERM=xterm MARLWICK_DRIVE_C=" + dir_.Sub("C") +
                        " " + MARLWICK_BINARY + "; echo EXIT=$? > " + status_file + "; sleep 5";
  StartSession("-x 90 -y 26", command);
  ASSERT_TRUE(WaitFor("[ Update ]")) << Screen();
  EXPECT_TRUE(WaitFor("C:\\BBS\\HOME"));

  Keys("Enter");  // the default button
  ASSERT_TRUE(WaitFor("Scanning Completed.")) << Screen();
  EXPECT_NE(Screen().find("Finished"), std::string::npos) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Files Added:                    1")) << Screen();
  EXPECT_EQ(Screen().find("Scanning Completed."), std::string::npos);

  Keys("M-h");
  Keys("a");
  ASSERT_TRUE(WaitFor("Version 1.7.070301")) << Screen();
  EXPECT_NE(Screen().find("Marlwick - About"), std::string::npos);
  Keys("Escape");  // closes the About box only
  EXPECT_TRUE(WaitFor("Version 1.7.070301", false)) << Screen();

  Keys("Escape");  // the cancel button, Close
  ASSERT_TRUE(WaitUntil([&] { return Exists(status_file); }));
  EXPECT_EQ(ReadBytes(status_file), "EXIT=0\n");
  EXPECT_EQ(Database("UPLOADS").size(), 1u);
}

TEST_F(TerminalWindowTest, QuietRunInATerminalEndsWithItsSummary) {
  auto start = [&](const std::string& arguments) {
    StartSession("-x 90 -y 10", "cd " + Home("") + " && MARLWICK_DRIVE_C=" + dir_.Sub("C") + " " +
                                    MARLWICK_BINARY + " " + arguments + "; echo EXIT=$?; sleep 30");
  };
  start("/Q");
  ASSERT_TRUE(WaitFor("EXIT=")) << Screen();
  std::string screen = Screen();
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
  // The progress line was replaced by the summary: one line, then the shell's.
  EXPECT_EQ(screen.rfind("marlwick: 1 file added, 0 removed, 0 databases skipped, 0 failures, ", 0),
            0u)
      << screen;
  EXPECT_EQ(Database("UPLOADS").size(), 1u);

  // A person at a terminal is told why a start ends beside a running copy.
  std::unique_ptr<InstanceLock> running;
  ASSERT_TRUE(Env::Default().AcquireInstanceLock(".", &running).ok());
  start("/Q");
  ASSERT_TRUE(WaitFor("EXIT=2")) << Screen() << Tmux("list-sessions");
  EXPECT_NE(Screen().find("marlwick: another copy is running for the board in /"),
            std::string::npos)
      << Screen();
}

TEST_F(TerminalWindowTest, FramesAreLinesInEveryTerminalUnderUtf8) {
  for (const char* term : {"xterm", "screen-256color", "linux"}) {
    std::string status_file = dir_.Sub(std::string("status-") + term);
    StartWindow("-x 90 -y 26", std::string("LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=") + term,
                status_file);
    ASSERT_TRUE(WaitFor("[ Update ]")) << term << "\n" << Screen();
    std::string screen = Screen();
    for (const char* corner : {"┌", "┐", "└", "┘", "│", "─"}) {
      EXPECT_NE(screen.find(corner), std::string::npos) << term << " " << corner << "\n" << screen;
    }
    EXPECT_EQ(screen.find("lqq"), std::string::npos) << term << "\n" << screen;
    Keys("Escape");
    ASSERT_TRUE(WaitUntil([&] { return Exists(status_file); })) << term;
    EXPECT_EQ(ReadBytes(status_file), "EXIT=0\n") << term;
  }
}

TEST_F(TerminalWindowTest, RunThatWroteToTheErrorLogSaysSoInABox) {
  // A drive that is not mapped: the run writes a line to BRDERROR.LOG for the database.
  board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES"), "A"),
                         MakeDatabase("LOST", "D:\\FILES", "A")});
  std::string status_file = dir_.Sub("status");
  StartWindow("-x 90 -y 30", "TERM=xterm", status_file);
  ASSERT_TRUE(WaitFor("[ Update ]")) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Scanning Completed.")) << Screen();
  Keys("Enter");
  // Both scans meet the database.
  ASSERT_TRUE(WaitFor("(!) The run wrote 2 lines to BRDERROR.LOG in")) << Screen();
  EXPECT_NE(Screen().find("The first:"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("LOST"), std::string::npos) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("The first:", false)) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return Exists(status_file); }));
  EXPECT_EQ(ReadBytes(status_file), "EXIT=0\n");
}

TEST_F(TerminalWindowTest, RunSaysCancelAtOnceAndRefusesToClose) {
  // An archiver that takes a while keeps the run on its one database.
  WriteBytes(Home("ARCS.CFG"), "504B\r\nZIP\r\n-\r\nsleep 3; true %1 %2 %3\r\n-\r\n-\r\n\r\n");
  WriteBytes(board_.RootPath("FILES/SLOW.ZIP"), "PK FILE_ID.DIZ");
  std::string status_file = dir_.Sub("status");
  StartWindow("-x 90 -y 26", "TERM=xterm", status_file, "/ID");
  ASSERT_TRUE(WaitFor("[ Update ]")) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Database 1 of 1: UPLOADS")) << Screen();
  EXPECT_NE(Screen().find("Enter: Cancel the run"), std::string::npos) << Screen();

  Keys("Escape");  // refused while the run is on
  ASSERT_TRUE(WaitFor("A run is on: Close waits until it ends")) << Screen();
  Keys("Enter");  // Cancel
  ASSERT_TRUE(WaitFor("Cancel: the run stops after the current database (1 of 1)")) << Screen();

  ASSERT_TRUE(WaitFor("Scanning Completed.")) << Screen();
  // The box leaves the Status frame readable.
  EXPECT_NE(Screen().find("Stopped"), std::string::npos) << Screen();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("Stopped after database UPLOADS (1 of 1)")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return Exists(status_file); }));
  EXPECT_EQ(ReadBytes(status_file), "EXIT=0\n");
}

TEST_F(TerminalWindowTest, TerminalTooSmallSaysTheSizeItNeeds) {
  std::string status_file = dir_.Sub("status");
  StartWindow("-x 60 -y 20", "TERM=xterm", status_file);
  ASSERT_TRUE(WaitFor("Marlwick needs a terminal of 69 x 24; this one is 60 x 20")) << Screen();
  Tmux("resize-window -t " + session_ + " -x 90 -y 26");
  ASSERT_TRUE(WaitFor("[ Update ]")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitUntil([&] { return Exists(status_file); }));
  EXPECT_EQ(ReadBytes(status_file), "EXIT=0\n");
}

TEST_F(TerminalWindowTest, TerminalWithoutCursorAddressingIsNoTerminal) {
  std::string status_file = dir_.Sub("status");
  StartWindow("-x 90 -y 26", "TERM=dumb", status_file);
  ASSERT_TRUE(WaitUntil([&] { return Exists(status_file); })) << Screen();
  EXPECT_EQ(ReadBytes(status_file), "EXIT=4\n");
  EXPECT_TRUE(WaitFor("no terminal to show the window in")) << Screen();
  EXPECT_EQ(Database("UPLOADS").size(), 0u);
}

}  // namespace
}  // namespace marlwick::testing_support
