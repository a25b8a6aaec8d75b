/*
 * Tests drive the main window through the Application that SyncTest builds. Run("") returns
 * kWindowTakesOver when the window stays open, and Click calls then act as the user. The view's
 * on_events hook fires while a run works, so a test can read control states or press buttons
 * partway through a run. The hook can fire before app_ is set, which is why most hooks check it
 * first. The fixture board has two databases and four files on disk, and UPLOADS also lists two
 * records whose files are absent.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include "shell/sync_fixture.h"

namespace marlwick::testing_support {
namespace {

using F = FileRecordLayout;

// The items of the window's state table, with their state as "E"/"d" (enabled, disabled) and
// "V"/"h" (visible, hidden).
std::string StateTable(const frmMain& form) {
  // The order here is the column order of the state strings below. There are twelve controls at
  // three characters each, so every table is 36 characters long.
  constexpr Control kItems[] = {
      Control::mnuFile,      Control::mnuHelp,       Control::cmdUpdate,  Control::cmdStop,
      Control::cmdCancel,    Control::UseFilesBbs,   Control::ImportDiz,  Control::UseFilenameDesc,
      Control::HatchNetwork, Control::DeleteOffline, Control::ScanCDROMs, Control::flbFiles};
  std::string out;
  for (Control c : kItems) {
    const ControlState& state = form.State(c);
    // For example, an enabled but hidden control adds "Eh ".
    out += std::string(state.enabled ? "E" : "d") + (state.visible ? "V" : "h") + " ";
  }
  return out;
}

//                                menus  Upd Stop Clos  six check boxes   list
constexpr char kStartup[] = "dV dV dV dh dV dV dV dV dV dV dV dh ";
// When idle, everything is enabled and shown except cmdStop and flbFiles, which stay disabled and
// hidden.
constexpr char kIdle[] = /**/ "EV EV EV dh EV EV EV EV EV EV EV dh ";
// During a run, Update is hidden and Stop is enabled. Every other button and box is disabled, and
// the list is enabled but stays hidden.
constexpr char kRun[] = /***/ "dV dV dh EV dV dV dV dV dV dV dV Eh ";
// This is kRun with Stop disabled: the table right after Stop is pressed, while the run winds
// down.
constexpr char kStopped[] = "dV dV dh dV dV dV dV dV dV dV dV Eh ";

class MainWindowTest : public SyncTest {
 protected:
  MainWindowTest() {
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                           MakeDatabase("MORE", board_.BoardPath("FILES\\MORE"), "A")});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
      WriteBytes(board_.RootPath(std::string("FILES/UPLOADS/") + name), name);
    }
    WriteBytes(board_.RootPath("FILES/MORE/more.txt"), "more");
    // ONE.TXT has a file on disk and both GONE records do not. A full run therefore removes 2
    // records and adds two.txt, three.txt and more.txt, giving the "3|2" the label test expects.
    board_.WriteFileDatabase("UPLOADS", {{MakeFileRecord("GONE1.ZIP", "gone"), "g1"},
                                         {MakeFileRecord("ONE.TXT", "kept"), "k"},
                                         {MakeFileRecord("GONE2.ZIP", "gone"), "g2"}});
  }
};

TEST_F(MainWindowTest, StatesFollowTheTable) {
  std::string at_startup, during_run, after_cancel;
  // The first call records the startup table. The in-run table is taken once, and only after the
  // run has posted a status. Stop is then pressed and the table is read again at once.
  view_.on_events = [&] {
    if (!app_) return;
    if (at_startup.empty()) at_startup = StateTable(app_->form());
    if (app_->context().RunActive && during_run.empty() &&
        app_->form().State(Control::ScanStatus).caption != "") {
      during_run = StateTable(app_->form());
      app_->Click(Control::cmdStop);
      after_cancel = StateTable(app_->form());
    }
  };
  // The startup snapshot is taken by the hook while Run is still starting the window.
  ASSERT_EQ(Run(""), ExitStatus::kWindowTakesOver);
  EXPECT_EQ(at_startup, kStartup);
  EXPECT_EQ(StateTable(app_->form()), kIdle);
  EXPECT_FALSE(app_->context().RunActive);

  // The whole run happens inside this Click, so every capture in the hook is filled by the time it
  // returns.
  app_->Click(Control::cmdUpdate);
  EXPECT_EQ(during_run, kRun);
  EXPECT_EQ(after_cancel, kStopped);
  EXPECT_EQ(StateTable(app_->form()), kIdle);
  // The last run's figures stay in the idle window.
  EXPECT_EQ(app_->form().State(Control::ScanStatus).caption, "Stopped");
  EXPECT_EQ(app_->form().State(Control::PctDone).caption, "");
  EXPECT_EQ(view_.messages, std::vector<std::string>{"Marlwick: Scanning Completed."});
}

TEST_F(MainWindowTest, LabelsShowTheRunsFiguresAsText) {
  std::vector<std::string> seen;
  bool updating = false;
  view_.on_events = [&] {
    if (!updating) return;
    const frmMain& form = app_->form();
    std::string line =
        form.State(Control::ScanStatus).caption + "|" + form.State(Control::PctDone).caption + "|" +
        form.State(Control::CurrentDB).caption + "|" + form.State(Control::FilesAdded).caption +
        "|" + form.State(Control::FilesRemoved).caption;
    // Only changes are kept, because events repeat with the same labels many times.
    if (seen.empty() || seen.back() != line) seen.push_back(line);
  };
  ASSERT_EQ(Run(""), ExitStatus::kWindowTakesOver);
  updating = true;
  app_->Click(Control::cmdUpdate);
  ASSERT_FALSE(seen.empty());
  // The 19 characters are the 18 of "Scanning Databases" plus the separator.
  EXPECT_EQ(seen.front().substr(0, 19), "Scanning Databases|");
  // At 0% of UPLOADS, the first missing record has been removed and nothing has been added yet.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Scanning Databases|(0%)|UPLOADS|0|1"), seen.end());
  // The last view is 3 added and 2 removed, matching the fixture board.
  EXPECT_EQ(seen.back(), "Scanning Directories|(100%)|MORE|3|2");
  const frmMain& form = app_->form();
  EXPECT_EQ(form.State(Control::ScanStatus).caption, "Finished");
  EXPECT_EQ(form.State(Control::FilesAdded).caption, "3");
  EXPECT_EQ(form.State(Control::CurrentDirectory).caption, "C:\\BBS\\FILES\\MORE");
}

TEST_F(MainWindowTest, EveryWayOfClosingIsRefusedDuringARunAndEndsTheProgramWhenIdle) {
  struct Way {
    const char* name;
    std::function<void(Application&)> close;
  } ways[] = {{"Close", [](Application& a) { a.Click(Control::cmdCancel); }},
              {"File, Exit", [](Application& a) { a.Click(Control::mnuFileExit); }},
              {"close box", [](Application& a) { a.CloseRequested(); }}};
  // Each way gets a fresh Application from Run and drops it at the end, so the ways do not affect
  // one another.
  for (const Way& way : ways) {
    bool tried = false;
    view_.on_events = [&] {
      if (app_ && app_->context().RunActive && !tried &&
          app_->form().State(Control::ScanStatus).caption != "") {
        tried = true;
        // The close request arrives while the run is active and must leave the window open.
        way.close(*app_);
        EXPECT_FALSE(app_->closed()) << way.name;
      }
    };
    ASSERT_EQ(Run(""), ExitStatus::kWindowTakesOver);
    app_->Click(Control::cmdUpdate);
    EXPECT_TRUE(tried) << way.name;
    EXPECT_FALSE(app_->closed()) << way.name;
    // Once idle, the same request closes the window, and RunWindow then reports kDone.
    way.close(*app_);
    EXPECT_TRUE(app_->closed()) << way.name;
    EXPECT_EQ(app_->RunWindow(), ExitStatus::kDone);
    app_.reset();
  }
}

TEST_F(MainWindowTest, CheckBoxesSetTheRunsOptions) {
  ASSERT_EQ(Run("/FBBS"), ExitStatus::kWindowTakesOver);
  EXPECT_TRUE(app_->context().options.UseFilesBbs);
  app_->Click(Control::UseFilesBbs);
  app_->Click(Control::HatchNetwork);
  EXPECT_FALSE(app_->context().options.UseFilesBbs);
  EXPECT_FALSE(app_->context().options.HatchNetwork);
  EXPECT_EQ(app_->form().State(Control::UseFilesBbs).value, 0);
  EXPECT_EQ(app_->form().State(Control::HatchNetwork).value, 0);
}

TEST_F(MainWindowTest, EachCheckBoxTurnsItsOwnOption) {
  using Get = bool (*)(const RunOptions&);
  struct Case {
    Control box;
    Get option;
  } cases[] = {
      {Control::UseFilesBbs, [](const RunOptions& o) { return o.UseFilesBbs; }},
      {Control::ImportDiz, [](const RunOptions& o) { return o.ImportDiz; }},
      {Control::UseFilenameDesc, [](const RunOptions& o) { return o.UseFilenameDesc; }},
      {Control::HatchNetwork, [](const RunOptions& o) { return o.HatchNetwork; }},
      {Control::DeleteOffline, [](const RunOptions& o) { return o.DeleteOffline; }},
      {Control::ScanCDROMs, [](const RunOptions& o) { return o.ScanCDROMs; }},
  };
  ASSERT_EQ(Run(""), ExitStatus::kWindowTakesOver);
  for (const Case& c : cases) {
    // Copied, because after is a reference to the live options that the click changes.
    RunOptions before = app_->context().options;
    app_->Click(c.box);
    const RunOptions& after = app_->context().options;
    for (const Case& other : cases) {
      // The clicked box's option must flip, and every other option must keep its earlier value.
      EXPECT_EQ(other.option(after),
                other.box == c.box ? !other.option(before) : other.option(before))
          << static_cast<int>(c.box) << " " << static_cast<int>(other.box);
    }
    EXPECT_EQ(app_->form().State(c.box).value, c.option(after) ? 1 : 0);
  }
}

// A face reports what the user pressed; what cannot be pressed now is ignored here.
TEST_F(MainWindowTest, PressesOfDisabledItemsAreIgnored) {
  // Empty means the hook never pressed, which is not the same as a false option.
  std::optional<bool> during_run;
  view_.on_events = [&] {
    if (app_ && app_->context().RunActive && !during_run &&
        app_->form().State(Control::ScanStatus).caption != "") {
      app_->Click(Control::HatchNetwork);  // disabled while a run works
      during_run = app_->context().options.HatchNetwork;
    }
  };
  ASSERT_EQ(Run(""), ExitStatus::kWindowTakesOver);
  bool before = app_->context().options.HatchNetwork;
  app_->Click(Control::cmdUpdate);
  ASSERT_TRUE(during_run.has_value());
  EXPECT_EQ(*during_run, before);
}

TEST_F(MainWindowTest, StopSignalEndsTheRunAtTheNextFileWithTheDatabaseWhole) {
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  int files_seen = 0;
  // ++files_seen only runs once the earlier conditions hold, so it counts only events shown while
  // scanning databases, and the signal is raised on the first of them.
  view_.on_events = [&] {
    if (app_ && app_->context().RunActive &&
        app_->form().State(Control::ScanStatus).caption == "Scanning Databases" &&
        ++files_seen == 1) {
      env_.RaiseStopSignal(SIGTERM);
    }
  };
  ASSERT_EQ(Run(""), ExitStatus::kWindowTakesOver);
  app_->Click(Control::cmdUpdate);
  // The first record was looked at and removed; the other two stay as they were.
  std::vector<FileEntry> uploads = Database("UPLOADS");
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].record.Text(F::kFileName), "ONE.TXT");
  EXPECT_EQ(uploads[0].description, "k");
  EXPECT_EQ(uploads[1].record.Text(F::kFileName), "GONE2.ZIP");
  EXPECT_EQ(uploads[1].description, "g2");
  EXPECT_EQ(Database("MORE").size(), 0u);  // no directory scan
  EXPECT_EQ(app_->form().State(Control::ScanStatus).caption, "Stopped");
  EXPECT_TRUE(view_.messages.empty());  // nobody waits for a key
  EXPECT_EQ(app_->RunWindow(), ExitStatus::kDone);
  // This is 128 plus the signal number; where SIGTERM is 15, that gives 143.
  EXPECT_EQ(app_->ExitCode(ExitStatus::kDone), 128 + SIGTERM);
}

}  // namespace
}  // namespace marlwick::testing_support
