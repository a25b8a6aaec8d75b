/*
 * Tests start-switch parsing at each layer. GetCommandLineParam and ParamToBool read raw switch
 * text, and ReadStartArguments turns POSIX-style arguments into a /-style command line.
 * Application::Main, reached through SyncTest's Run, is checked for option boxes, help, version,
 * the instance lock, the log file and warnings. Loop-driven StartupTest cases reset app_ between
 * runs, so each one starts with a new Application.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/start_arguments.h"
#include "shell/sync_fixture.h"

namespace marlwick {
namespace {

// Names match with or without the slash and in any case. A bare switch or empty value gives "1",
// and spaces around a value are trimmed. The first occurrence wins. /IDX, glued /Q/ID and "/ID ="
// do not match, and a missing switch gives "".
TEST(CommandLineParamTest, Cases) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"/id", "/ID", "1"},           {"/ID=0", "ID", "0"},
      {"/ID=  yes  ", "/ID", "yes"}, {"/ID=", "/ID", "1"},
      {"/ID =0", "/ID", ""},  // a space before "=" is another name
      {"/ID=1 /ID=0", "/ID", "1"},   {"/IDX=1", "/ID", ""},
      {"/Q/ID", "/Q", ""},           {"/X=\"two words\" /Y", "/X", "two words"},
      {"  /Q  ", "/q", "1"},         {"", "/Q", ""},
      {"/A=b=c", "/A", "b=c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCommandLineParam(c.line, c.name), c.value) << c.line << " " << c.name;
  }
  // With the third argument true, an unquoted value ends at its first space.
  EXPECT_EQ(GetCommandLineParam("/X=one two", "/X", true), "one");
}

TEST(ParamToBoolTest, Cases) {
  // Any nonzero number, in plain or signed decimal form, and "true" in any case read as true.
  for (const char* yes : {"1", "-1", " 2.5 ", "+7", ".5", "true", "TRUE", "True"}) {
    EXPECT_TRUE(ParamToBool(yes)) << yes;
  }
  for (const char* no :
       {"", "0", "0.0", "-0", "no", "OFF", "false", "yes", "on", "1e3", "1.2.3", "+", "."}) {
    EXPECT_FALSE(ParamToBool(no)) << no;
  }
}

TEST(CommandLineHelpTest, FourteenLinesWithoutATrailingBreak) {
  std::string help = CommandLineHelpText();
  // The first line is 45 characters plus CRLF, 47 in all.
  EXPECT_EQ(help.substr(0, 47), "/DELOFFLINE or /DO - Delete any offline files\r\n");
  EXPECT_EQ(help.substr(help.size() - 48), "Example: /DO=0 or /DO=FALSE or /DO=OFF or /DO=NO");
  size_t breaks = 0;
  // Searching from at + 1 counts each CRLF once; fourteen lines have thirteen breaks between them,
  // and none at the end.
  for (size_t at = help.find("\r\n"); at != std::string::npos; at = help.find("\r\n", at + 1)) {
    ++breaks;
  }
  EXPECT_EQ(breaks, 13u);
}

using testing_support::Exists;
using testing_support::SyncTest;

class StartupTest : public SyncTest {};

// A line without /Q hands over to the window. ImportDiz defaults on and DeleteOffline off. "yes"
// reads as off, the later /IMPORTDESC=1 overrides /ID=0, and "/ID =0" is not /ID at all.
TEST_F(StartupTest, SwitchesSetTheOptionBoxes) {
  struct Case {
    const char* line;
    Control box;
    int value;
  } cases[] = {
      {"", Control::ImportDiz, 1},
      {"/ID=0", Control::ImportDiz, 0},
      {"/id=false", Control::ImportDiz, 0},
      {"/ID=OFF", Control::ImportDiz, 0},
      {"/ID=No", Control::ImportDiz, 0},
      {"/ID=yes", Control::ImportDiz, 0},
      {"/ID", Control::ImportDiz, 1},
      {"/ID=0 /IMPORTDESC=1", Control::ImportDiz, 1},
      {"/ID =0", Control::ImportDiz, 1},
      {"", Control::DeleteOffline, 0},
      {"/DO", Control::DeleteOffline, 1},
      {"/FILESBBS", Control::UseFilesBbs, 1},
      {"/FND=0", Control::UseFilenameDesc, 0},
      {"/HATCH=0", Control::HatchNetwork, 0},
      {"/SCD=1", Control::ScanCDROMs, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), ExitStatus::kWindowTakesOver) << c.line;
    EXPECT_EQ(app_->form().State(c.box).value, c.value) << c.line;
    app_.reset();
  }
}

// After a plain start the app is idle: no run active, Update enabled, Stop hidden, and the home
// directory shown.
TEST_F(StartupTest, NormalStartEndsIdleWithTheHomeDirectoryListed) {
  EXPECT_EQ(Run(""), ExitStatus::kWindowTakesOver);
  frmMain& form = app_->form();
  EXPECT_FALSE(app_->context().RunActive);
  EXPECT_TRUE(form.State(Control::cmdUpdate).enabled);
  EXPECT_FALSE(form.State(Control::cmdStop).visible);
  EXPECT_FALSE(form.State(Control::flbFiles).enabled);
  EXPECT_EQ(form.State(Control::CurrentDirectory).caption, "C:\\BBS\\HOME");
  EXPECT_GE(view_.shown, 1);
  EXPECT_TRUE(app_->RequestClose());
}

TEST_F(StartupTest, HelpAndVersionComeFirstAndPrintToStandardOutput) {
  // /? wins over /Q wherever it stands on the line.
  EXPECT_EQ(Run("/Q /?"), ExitStatus::kDone);
  EXPECT_EQ(output_.str().substr(0, 36), "Marlwick Command Line Parameters\n\n/D");
  // The help text's CRLF breaks become bare newlines on standard output.
  EXPECT_EQ(output_.str().find('\r'), std::string::npos);
  app_.reset();
  // The buffer is emptied so the version text is compared alone.
  output_.str("");
  EXPECT_EQ(Run("/VER /Q"), ExitStatus::kDone);
  EXPECT_EQ(output_.str(), "Marlwick\n\n1.7.070301\n");
  // Help and version end before a run, so no run log is written.
  EXPECT_FALSE(Exists(Home("MARLWICK.LOG")));
}

// With messages routed to boxes, help and version each show one box, print nothing, and never show
// the window.
TEST_F(StartupTest, WithNoOneReadingStandardOutputHelpAndVersionAreBoxes) {
  struct Case {
    const char* line;
    std::string message;
    MessageIcon icon;
  } cases[] = {
      {"/? /Q", "Marlwick Command Line Parameters: " + CommandLineHelpText(),
       MessageIcon::kInformation},
      {"/VER /Q", "Marlwick: 1.7.070301", MessageIcon::kNone},
      {"/VERSION", "Marlwick: 1.7.070301", MessageIcon::kNone},
  };
  for (const Case& c : cases) {
    view_.messages.clear();
    view_.icons.clear();
    app_ = std::make_unique<Application>(env_, view_);
    app_->ShowMessagesInBoxes();
    EXPECT_EQ(app_->Main(c.line, output_, errors_), ExitStatus::kDone) << c.line;
    ASSERT_EQ(view_.messages.size(), 1u) << c.line;
    EXPECT_EQ(view_.messages[0], c.message) << c.line;
    EXPECT_EQ(view_.icons[0], c.icon) << c.line;
    EXPECT_EQ(output_.str(), "") << c.line;
  }
  EXPECT_EQ(view_.shown, 0);
}

TEST_F(StartupTest, SecondCopyEndsAtOnceAndSaysSoOnlyToAWatcher) {
  std::unique_ptr<InstanceLock> first;
  // The first lock is taken on "."; the later expectation shows this is the board's directory the
  // fixture starts in.
  ASSERT_TRUE(Env::Default().AcquireInstanceLock(".", &first).ok());
  EXPECT_EQ(Run("/Q"), ExitStatus::kAlreadyRunning);
  EXPECT_FALSE(Exists(Home("MARLWICK.LOG")));
  EXPECT_EQ(errors_.str(), "");  // overlapping scheduled runs stay silent
  testing_support::RecordingWatcher watcher;
  app_ = std::make_unique<Application>(env_, view_);
  // Only with a watcher attached does the second copy explain itself on standard error.
  app_->SetWatcher(&watcher);
  EXPECT_EQ(app_->Main("/Q", output_, errors_), ExitStatus::kAlreadyRunning);
  EXPECT_EQ(errors_.str().rfind("marlwick: another copy is running for the board in /", 0), 0u)
      << errors_.str();
}

// -C and --directory set the directory, and -C with nothing after it gives "" rather than none.
// --help, --version and --check choose the request. -q/--quiet and --dry-run become /QUIET and
// /PREVIEW. --json and --report are removed from the line, and misuse is recorded in mistake while
// the request still stands. An unknown -x stays on the line.
TEST_F(StartupTest, StartArguments) {
  using Request = StartArguments::Request;
  struct Case {
    std::vector<std::string> arguments;
    Request request;
    std::optional<std::string> directory;
    const char* command_line;
    const char* mistake = "";
  } cases[] = {
      {{"/Q", "/ID=a b"}, Request::kRun, std::nullopt, "/Q /ID=a b"},
      {{"-C", "/srv/bbs", "/Q"}, Request::kRun, "/srv/bbs", "/Q"},
      {{"-C/srv/bbs"}, Request::kRun, "/srv/bbs", ""},
      {{"--directory=/srv/bbs", "/Q"}, Request::kRun, "/srv/bbs", "/Q"},
      {{"/Q", "-C"}, Request::kRun, "", "/Q"},  // -C without its directory
      {{"-V", "--help"}, Request::kHelp, std::nullopt, ""},
      {{"/Q", "--version"}, Request::kVersion, std::nullopt, "/Q"},
      {{"-x", "--quiet"}, Request::kRun, std::nullopt, "-x /QUIET"},  // -x left for the warning
      {{"-q", "/FBBS"}, Request::kRun, std::nullopt, "/QUIET /FBBS"},
      {{"--dry-run", "/FBBS"}, Request::kRun, std::nullopt, "/PREVIEW /FBBS"},
      {{"/check", "--json", "/SCD"}, Request::kCheck, std::nullopt, "/SCD"},
      {{"--report", "r.json", "/Q"}, Request::kRun, std::nullopt, "/Q"},
      {{"--report=r.json", "--dry-run"}, Request::kRun, std::nullopt, "/PREVIEW"},
      {{"/Q", "--json"}, Request::kRun, std::nullopt, "/Q", "--json goes with --check"},
      {{"/Q", "--report"},
       Request::kRun,
       std::nullopt,
       "/Q",
       "--report needs the file to write the run report to"},
      {{"--check", "--report", "r.json"},
       Request::kCheck,
       std::nullopt,
       "",
       "--report goes with a run: /Q, the window or a preview"},
  };
  for (const Case& c : cases) {
    StartArguments start = ReadStartArguments(c.arguments);
    EXPECT_EQ(start.request, c.request) << c.command_line;
    EXPECT_EQ(start.directory, c.directory) << c.command_line;
    EXPECT_EQ(start.command_line, c.command_line);
    EXPECT_EQ(start.mistake, c.mistake) << c.command_line;
  }
}

TEST_F(StartupTest, UnknownSwitchesAreNamedAndIgnored) {
  struct Case {
    const char* line;
    const char* warnings;
  } cases[] = {
      {"/Q /FBBS=1 /quiet /scd /ver=0", ""},
      {"/n /Preview", ""},
      {"/Q /XYZ", "marlwick: unknown switch ignored: /XYZ\n"},
      {"stray /Q", "marlwick: unknown switch ignored: stray\n"},
      // Glued switches and a word after a switch are not what they look like.
      {"/Q/ID", "marlwick: unknown switch ignored: /Q/ID\n"},
      {"/ID junk /Q", "marlwick: unknown switch ignored: /ID junk\n"},
      // Values that read as off though they look as if they meant on are named.
      {"/Q /FBBS=yes", "marlwick: /FBBS=yes is read as off; write /FBBS=1 or /FBBS=TRUE\n"},
      {"/Q /hatch=On /ID=maybe",
       "marlwick: /ID=maybe is read as off; write /ID=1 or /ID=TRUE\n"
       "marlwick: /HATCH=On is read as off; write /HATCH=1 or /HATCH=TRUE\n"},
      {"/Q /ID=true /FBBS=-2.5 /DO=Off /SCD=no /H=FALSE /FND=0", ""},
  };
  for (const Case& c : cases) {
    errors_.str("");
    Run(c.line);
    // Only the text before the "no terminal" notice is compared, so that notice does not affect
    // the cases.
    EXPECT_EQ(errors_.str().substr(0, errors_.str().find("marlwick: no terminal")), c.warnings)
        << c.line;
    app_.reset();
  }
}

TEST_F(StartupTest, LockThatCannotBeMadeDoesNotStopTheRunButFailsIt) {
  // Every attempt to take the instance lock is made to fail with access denied.
  env_.Fail(testing_support::Op::kAcquireInstanceLock, "", testing_support::FaultEnv::Denied());
  // The run still happens and writes its log, but the lock failure is logged to BRDERROR.LOG and
  // fails the exit status.
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  EXPECT_TRUE(Exists(Home("MARLWICK.LOG")));
  EXPECT_NE(testing_support::ReadBytes(Home("BRDERROR.LOG")).find("modStartup Main - "),
            std::string::npos);
}

TEST_F(StartupTest, PreviewSwitchReadsItsValueAsTheQuietSwitchDoes) {
  // /N=0 reads as off, so this is a real run that writes its log.
  EXPECT_EQ(Run("/Q /N=0"), ExitStatus::kDone);
  EXPECT_TRUE(Exists(Home("MARLWICK.LOG")));  // a real run
  std::filesystem::remove(Home("MARLWICK.LOG"));
  app_.reset();
  // /PREVIEW=1 reads as on, and the preview leaves no log behind.
  EXPECT_EQ(Run("/Q /PREVIEW=1"), ExitStatus::kDone);
  EXPECT_FALSE(Exists(Home("MARLWICK.LOG")));  // a preview writes nothing
}

TEST_F(StartupTest, MissingSysPathsEndsWithOneLine) {
  std::filesystem::remove(Home("SYSPATHS.CFG"));
  EXPECT_EQ(Run("/Q"), ExitStatus::kNoSysPaths);
  EXPECT_EQ(view_.shown, 0);
  EXPECT_EQ(errors_.str().rfind("marlwick: no SYSPATHS.CFG in /"), 0u) << errors_.str();
  // The only newline is the last character, so the message is exactly one line.
  EXPECT_EQ(errors_.str().find('\n'), errors_.str().size() - 1);
}

TEST_F(StartupTest, StartOutsideABoardWritesNoFile) {
  std::filesystem::remove(Home("SYSPATHS.CFG"));
  std::vector<std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator(Home(""))) {
    before.push_back(entry.path().filename().string());
  }
  // Without SYSPATHS.CFG, none of help, version, a quiet run or a plain start may leave a new file
  // in the directory.
  for (const char* switches : {"/?", "/VER", "/Q", ""}) {
    SCOPED_TRACE(switches);
    app_.reset();
    Run(switches);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(Home(""))) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, before);
  }
}

TEST_F(StartupTest, SomethingElseInTheLockFilesPlaceEndsTheStart) {
  testing_support::WriteBytes(Home("private"), "secret");
  // The lock file's path is made a symbolic link to another file.
  std::filesystem::create_symlink(Home("private"), Home(".marlwick.lock"));
  EXPECT_EQ(Run("/Q"), ExitStatus::kAlreadyRunning);
  EXPECT_NE(errors_.str().find("The lock file is a symbolic link"), std::string::npos)
      << errors_.str();
  EXPECT_FALSE(Exists(Home("MARLWICK.LOG")));
  // The link's target keeps its content, so the start never wrote through the link.
  EXPECT_EQ(testing_support::ReadBytes(Home("private")), "secret");
}

TEST_F(StartupTest, ClosingIsRefusedDuringARun) {
  bool asked = false, refused = false;
  // The view's event hook runs while the run pumps events, and the first time it sees a run active
  // it asks to close.
  view_.on_events = [&] {
    if (app_->context().RunActive && !asked) {
      asked = true;  // closing pumps events itself
      refused = !app_->RequestClose();
    }
  };
  EXPECT_EQ(Run(""), ExitStatus::kWindowTakesOver);
  app_->Click(Control::cmdUpdate);
  EXPECT_TRUE(refused);
  // The refused close shows no box of its own; the only message is the one at the end of the scan.
  EXPECT_EQ(view_.messages, std::vector<std::string>{"Marlwick: Scanning Completed."});
  EXPECT_TRUE(app_->RequestClose());
}

}  // namespace
}  // namespace marlwick
