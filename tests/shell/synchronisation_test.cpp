#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

#include "common/text.h"
#include "platform/path_rules.h"
#include "shell/sync_fixture.h"

namespace marlwick::testing_support {
namespace {

using F = FileRecordLayout;

FileEntry Entry(const std::string& name, const std::string& short_desc,
                const std::string& description, int32_t offline = 0) {
  FileRecord record = MakeFileRecord(name, short_desc);
  record.SetInt(F::kOffline, offline);
  return {record, description};
}

// The board's own program adds a record (with its description) to a database while a scan
// works on it.
void BoardAddsARecord(const std::string& records_path, const std::string& store_path,
                      const std::string& name) {
  std::vector<FileEntry> entries = ReadFileDatabase(records_path, store_path);
  entries.push_back({MakeFileRecord(name, "added by the board"), "board text"});
  FileDatabaseBytes bytes = PackFileDatabase(entries);
  WriteBytes(records_path, bytes.records);
  WriteBytes(store_path, bytes.store);
}

class SynchronisationTest : public SyncTest {
 protected:
  SynchronisationTest() {
    board_.WriteGroups({MakeGroup("F", "A"), MakeGroup("M", "B")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                           MakeDatabase("GONE", board_.BoardPath("FILES\\GONE"), "A"),
                           MakeDatabase("NETWORK", board_.BoardPath("FILES\\NET"), "A"),
                           MakeDatabase("CDROM", board_.BoardPath("FILES\\CD"), "A", 1)});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    board_.WriteNetFile(1, "SystemId = 0042abc\r\n");
    board_.WriteSeqNum(41);
    WriteBytes(board_.RootPath("FILES/UPLOADS/a.zip"), "12345");
    WriteBytes(board_.RootPath("FILES/UPLOADS/new.txt"), "new file");
    WriteBytes(board_.RootPath("FILES/UPLOADS/FILES.BBS"), "NEW.TXT Read me first\r\n");
    WriteBytes(board_.RootPath("FILES/UPLOADS/My Holiday Photos.zip"), "photos");
    board_.WriteFileDatabase(
        "UPLOADS", {Entry("A.ZIP", "", "kept text"), Entry("MISSING.ZIP", "Gone file", "old"),
                    Entry("OFFLINE.ZIP", "Offline file", "off", 1), Entry("", "No name", "")});
    board_.WriteFileDatabase("GONE", {Entry("X.ZIP", "x", "x"), Entry("Y.ZIP", "y", "y")});
    std::filesystem::create_directories(board_.RootPath("FILES/NET"));
    WriteBytes(board_.RootPath("FILES/NET/hatch.txt"), "h");
    board_.WriteNetMarker("NETWORK");
    board_.WriteFileDatabase("CDROM", {Entry("CD.ZIP", "cd", "cd")});
    WriteBytes(board_.Path(BoardDir::kScratch, "junk.tmp"), "junk");
  }

  // The board adds a record for `name` to UPLOADS the first time the window shows `phase` on
  // database `shown`; board_changed_ tells that it did.
  void BoardAddsARecordWhenShowing(const std::string& phase, const std::string& shown,
                                   const std::string& name) {
    view_.on_events = [this, phase, shown, name] {
      if (!board_changed_ && app_ && app_->form().State(Control::ScanStatus).caption == phase &&
          app_->form().State(Control::CurrentDB).caption == shown) {
        board_changed_ = true;
        BoardAddsARecord(FileDb("UPLOADS.DAT"), FileDb("UPLOADS.BIN"), name);
      }
    };
  }

  bool board_changed_ = false;
};

TEST_F(SynchronisationTest, QuietRunRemovesAddsLogsAndCounts) {
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);

  std::vector<FileEntry> uploads = Database("UPLOADS");
  ASSERT_EQ(uploads.size(), 4u);
  EXPECT_EQ(uploads[0].record.Text(F::kFileName), "A.ZIP");
  EXPECT_EQ(uploads[0].record.Text(F::kShortDesc), "a.zip");  // filename for a missing desc
  EXPECT_EQ(uploads[0].record.Int(F::kFileSize), 5);
  EXPECT_EQ(uploads[0].record.Text(F::kDbName), "UPLOADS");
  EXPECT_EQ(uploads[0].description, "kept text");
  EXPECT_EQ(uploads[1].record.Text(F::kFileName), "OFFLINE.ZIP");
  EXPECT_EQ(uploads[1].record.Int(F::kFileSize), 0);

  std::string photos_key = ShortNameAlias("My Holiday Photos.zip", 0);
  const FileRecord& photos = uploads[2].record;
  EXPECT_EQ(photos.Text(F::kFileName), photos_key);
  EXPECT_EQ(photos.Text(F::kShortDesc), "My Holiday Photos.zip");
  EXPECT_EQ(uploads[2].description, "\r\n\r\nFilename: My Holiday Photos.zip\r\n");
  EXPECT_EQ(photos.Int(F::kDescOffset), 1 + 9 + 3);
  EXPECT_EQ(photos.Text(F::kUploader), "Sysop Sam");
  EXPECT_EQ(photos.Text(F::kSystemId), "42");
  EXPECT_EQ(photos.Int(F::kSeqNum), 42);
  EXPECT_EQ(photos.Int(F::kUploadTime), 1172757909);
  EXPECT_EQ(photos.Text(F::kUploadDate), "Thu Mar 01, 2007 14:05:09 -0500");
  EXPECT_EQ(photos.Int(F::kFileSize), 6);
  EXPECT_EQ(uploads[3].record.Text(F::kFileName), "NEW.TXT");
  EXPECT_EQ(uploads[3].record.Int(F::kSeqNum), 43);

  EXPECT_EQ(RunLogEntries(),
            "Removed:  MISSING.ZIP   UPLOADS  - Gone file\r\n"
            "Removed:                UPLOADS  - No name\r\n"
            "Removed:  *.*           GONE     - C:\\BBS\\FILES\\GONE\r\n"
            "Added..:  " +
                photos_key +
                "  UPLOADS  - My Holiday Photos.zip\r\n"
                "Added..:  NEW.TXT       UPLOADS  - new.txt\r\n"
                "Added..:  HATCH.TXT     NETWORK  - hatch.txt\r\n");
  EXPECT_EQ(ReadBytes(FileDb("GONE.DAT")), "");
  EXPECT_EQ(ReadBytes(FileDb("GONE.BIN")), "");
  EXPECT_EQ(Database("CDROM").size(), 1u);  // CD-ROMs are left alone without /SCD

  frmMain& form = app_->form();
  EXPECT_EQ(form.State(Control::FilesAdded).caption, "3");
  EXPECT_EQ(form.State(Control::FilesRemoved).caption, "4");
  EXPECT_EQ(form.State(Control::ScanStatus).caption, "Finished");
  EXPECT_TRUE(view_.messages.empty());
  std::string stats = ReadBytes(Data("STATKELB.DAT"));
  ASSERT_EQ(stats.size(), 88u);
  EXPECT_EQ(stats.substr(52, 8), std::string("\3\0\0\0\3\0\0\0", 8));
  EXPECT_FALSE(Exists(board_.Path(BoardDir::kScratch, "junk.tmp")));
  EXPECT_EQ(ReadBytes(Home("BRDERROR.LOG")), "");
}

// Each new file asks for the uploader until one read succeeds: a failing USERFILE.DAT is
// logged once per new file, and the files after a passing failure get the name.
TEST_F(SynchronisationTest, UploaderIsReadAgainUntilItIsRead) {
  struct Case {
    int failures;  // -1: every open fails
    int logged;
    std::vector<std::string> uploaders;  // photos, new.txt, hatch.txt
  };
  for (const Case& c : std::vector<Case>{{-1, 3, {"", "", ""}},
                                         {1, 1, {"", "Sysop Sam", "Sysop Sam"}},
                                         {2, 2, {"", "", "Sysop Sam"}}}) {
    SCOPED_TRACE(c.failures);
    board_.WriteFileDatabase("UPLOADS", {Entry("A.ZIP", "", "kept text")});
    board_.WriteFileDatabase("NETWORK", {});
    std::filesystem::remove(Home("BRDERROR.LOG"));
    env_.ClearFailures();
    env_.Fail(Op::kOpenFile, "USERFILE", FaultEnv::Denied(), 0, c.failures);
    // Failures of the readers count as failures of the run, which still adds every file.
    EXPECT_EQ(Run("/Q"), c.failures == 0 ? ExitStatus::kDone : ExitStatus::kRunFailed);

    std::string errors = ReadBytes(Home("BRDERROR.LOG"));
    EXPECT_EQ(CountOccurrences(errors, "modHOLT GetUser - Permission denied"), c.logged) << errors;
    std::vector<FileEntry> uploads = Database("UPLOADS");
    std::vector<FileEntry> network = Database("NETWORK");
    ASSERT_EQ(uploads.size(), 3u);
    ASSERT_EQ(network.size(), 1u);
    EXPECT_EQ(uploads[1].record.Text(F::kUploader), c.uploaders[0]);
    EXPECT_EQ(uploads[2].record.Text(F::kUploader), c.uploaders[1]);
    EXPECT_EQ(network[0].record.Text(F::kUploader), c.uploaders[2]);
    EXPECT_EQ(uploads[2].record.Text(F::kSystemId), "42");
  }
}

TEST_F(SynchronisationTest, OptionsChangeWhatIsKeptAndHowFilesAreDescribed) {
  EXPECT_EQ(Run("/Q /FBBS /DO /ID=0 /FND=off /H=0"), ExitStatus::kDone);
  std::vector<FileEntry> uploads = Database("UPLOADS");
  ASSERT_EQ(uploads.size(), 3u);  // the offline record goes with /DO
  EXPECT_EQ(uploads[0].record.Text(F::kShortDesc), "<No Description>");
  EXPECT_EQ(uploads[1].record.Text(F::kShortDesc), "<No Description>");
  EXPECT_EQ(uploads[1].description, "\r\nFilename: My Holiday Photos.zip\r\n");
  EXPECT_EQ(uploads[2].record.Text(F::kShortDesc), "Read me first");
  EXPECT_EQ(uploads[2].description, "Read me first\r\n");
  EXPECT_FALSE(Exists(Data("SPOOL.NET")));
}

TEST_F(SynchronisationTest, NetworkFilesAreHatched) {
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  std::vector<FileEntry> network = Database("NETWORK");
  ASSERT_EQ(network.size(), 1u);
  EXPECT_EQ(ReadBytes(Data("SPOOL.NET")), network[0].record.bytes() + network[0].description);
  EXPECT_FALSE(Exists(Data("VALIDATE.0")));
}

TEST_F(SynchronisationTest, NewFilesAreHatchedOnlyOnceTheyAreInTheDatabase) {
  auto counters = [&] { return ReadBytes(Data("STATKELB.DAT")).substr(52, 8); };
  board_.WriteFileDatabase("NETWORK", {});
  {
    // The board holds the network database's store: its records cannot be moved back.
    std::unique_ptr<File> holder = Hold(FileDb("NETWORK.BIN"));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
    EXPECT_EQ(Database("NETWORK").size(), 0u);
    EXPECT_FALSE(Exists(Data("SPOOL.NET")));  // nothing added, nothing hatched
    // Only the files that are in their databases are counted.
    EXPECT_EQ(counters(), std::string("\2\0\0\0\2\0\0\0", 8));
  }
  app_.reset();
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  std::vector<FileEntry> network = Database("NETWORK");
  ASSERT_EQ(network.size(), 1u);
  EXPECT_EQ(ReadBytes(Data("SPOOL.NET")), network[0].record.bytes() + network[0].description);
  EXPECT_EQ(counters(), std::string("\3\0\0\0\3\0\0\0", 8));
  EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, "NETWORK.HAT")));
}

// The new records are in the database once it is moved back: their entries, when the spool
// cannot take them, wait for a run that can deliver them, while the database goes on being
// synchronised; each run says once that the spool cannot take them.
TEST_F(SynchronisationTest, EntriesTheSpoolCannotTakeWaitWithoutHoldingTheDatabase) {
  board_.WriteFileDatabase("NETWORK", {});
  std::filesystem::create_directories(Data("SPOOL.NET"));
  for (const char* upload : {"second.txt", "third.txt"}) {
    app_.reset();
    EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
    std::string errors = ReadBytes(Home("BRDERROR.LOG"));
    EXPECT_EQ(CountOccurrences(errors, "Network entries wait for SPOOL.NET"), 1) << errors;
    EXPECT_EQ(RunLogEntries().find("Database file was locked"), std::string::npos);
    std::filesystem::remove(Home("BRDERROR.LOG"));
    WriteBytes(board_.RootPath(std::string("FILES/NET/") + upload), upload);
  }
  EXPECT_EQ(Database("NETWORK").size(), 2u);  // the second run added its file all the same
  std::filesystem::remove(Data("SPOOL.NET"));
  app_.reset();
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  std::vector<FileEntry> network = Database("NETWORK");
  ASSERT_EQ(network.size(), 3u);
  std::string all;
  for (const FileEntry& entry : network) all += entry.record.bytes() + entry.description;
  EXPECT_EQ(ReadBytes(Data("SPOOL.NET")), all);  // each once, in the order they were added
  for (const char* left : {"NETWORK.MOV", "NETWORK.HAN", "NETWORK.HAT", "NETWORK.SPO"}) {
    EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, left))) << left;
  }
}

// Entries that wait for the other spool, the board's hatch setting changed since, reach that
// spool before this run's entries go to theirs; until it takes them, the database waits.
TEST_F(SynchronisationTest, EntriesWaitingForTheOtherSpoolNeverJoinThisRunsSpool) {
  board_.WriteFileDatabase("NETWORK", {});
  board_.WriteFile(BoardDir::kTemp, "NETWORK.HAT", "VALIDATE.0\r\nwaiting entry");
  std::filesystem::create_directories(Data("VALIDATE.0"));
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  EXPECT_NE(ReadBytes(Home("BRDERROR.LOG"))
                .find("Network entries wait for VALIDATE.0, and this run's entries for SPOOL.NET "
                      "cannot join them"),
            std::string::npos)
      << ReadBytes(Home("BRDERROR.LOG"));
  EXPECT_EQ(Database("NETWORK").size(), 0u);
  EXPECT_EQ(ReadBytes(Data("SPOOL.NET")).find("waiting entry"), std::string::npos);

  std::filesystem::remove(Data("VALIDATE.0"));
  app_.reset();
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  std::vector<FileEntry> network = Database("NETWORK");
  ASSERT_EQ(network.size(), 1u);
  EXPECT_EQ(ReadBytes(Data("VALIDATE.0")), "waiting entry");
  EXPECT_EQ(ReadBytes(Data("SPOOL.NET")), network[0].record.bytes() + network[0].description);
}

TEST_F(SynchronisationTest, EntriesOfAnInterruptedMoveBackAreHatchedOnce) {
  // A run ended after the swap, before its new entries joined the waiting ones; another ended
  // before its marker was complete, whose entries were never added to a database.
  board_.WriteFile(BoardDir::kTemp, "NETWORK.MOV", "HATCH SPOOL.NET\r\nEND\r\n");
  board_.WriteFile(BoardDir::kTemp, "NETWORK.HAN", "SPOOL.NET\r\nwaiting entry");
  board_.WriteFile(BoardDir::kTemp, "UPLOADS.HAN", "SPOOL.NET\r\nnever added");
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  std::vector<FileEntry> network = Database("NETWORK");
  ASSERT_EQ(network.size(), 1u);
  EXPECT_EQ(ReadBytes(Data("SPOOL.NET")),
            "waiting entry" + network[0].record.bytes() + network[0].description);
  for (const char* left : {"NETWORK.MOV", "NETWORK.HAN", "NETWORK.HAT", "UPLOADS.HAN"}) {
    EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, left))) << left;
  }
}

TEST_F(SynchronisationTest, EntriesAnEndedRunWasWritingAreCompletedNotRepeated) {
  // The ended run kept where its entries go; it wrote none, some or all of them, or had
  // marked them delivered before the board emptied its spool.
  struct Case {
    const char* spool_before;
    const char* progress;
    const char* spool_after;
  } cases[] = {
      {"older", "5\r\nEND\r\n", "olderwaiting entry"},
      {"olderwaiti", "5\r\nEND\r\n", "olderwaiting entry"},
      {"olderwaiting entry", "5\r\nEND\r\n", "olderwaiting entry"},
      {"", "5\r\nEND\r\nDELIVERED\r\n", ""},
  };
  board_.WriteFileDatabase("NETWORK", {});
  std::filesystem::remove(board_.RootPath("FILES/NET/hatch.txt"));
  for (const Case& c : cases) {
    board_.WriteFile(BoardDir::kData, "SPOOL.NET", c.spool_before);
    board_.WriteFile(BoardDir::kTemp, "NETWORK.HAT", "SPOOL.NET\r\nwaiting entry");
    board_.WriteFile(BoardDir::kTemp, "NETWORK.SPO", c.progress);
    app_.reset();
    EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
    EXPECT_EQ(ReadBytes(Data("SPOOL.NET")), c.spool_after) << c.spool_before;
    EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, "NETWORK.HAT"))) << c.spool_before;
    EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, "NETWORK.SPO"))) << c.spool_before;
  }
}

// A run ended between removing its delivered entries and their spool progress: that
// progress says nothing of the entries of later runs, which are delivered.
TEST_F(SynchronisationTest, ProgressOfRemovedEntriesDoesNotCountForNewOnes) {
  board_.WriteFileDatabase("NETWORK", {});
  board_.WriteFile(BoardDir::kTemp, "NETWORK.SPO", "0\r\nEND\r\nDELIVERED\r\n");
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  std::vector<FileEntry> network = Database("NETWORK");
  ASSERT_EQ(network.size(), 1u);
  EXPECT_EQ(ReadBytes(Data("SPOOL.NET")), network[0].record.bytes() + network[0].description);
  EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, "NETWORK.SPO")));
}

// A run that delivered its entries but could not remove them (killed there, say), then a
// board that took its spool away: the entries are never delivered again.
TEST_F(SynchronisationTest, DeliveredEntriesAreNotDeliveredAgainAfterTheSpoolIsEmptied) {
  board_.WriteFileDatabase("NETWORK", {});
  env_.Fail(Op::kDeleteFile, "NETWORK.HAT", FaultEnv::Denied());
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  std::vector<FileEntry> network = Database("NETWORK");
  ASSERT_EQ(network.size(), 1u);
  EXPECT_EQ(ReadBytes(Data("SPOOL.NET")), network[0].record.bytes() + network[0].description);
  ASSERT_TRUE(Exists(board_.Path(BoardDir::kTemp, "NETWORK.HAT")));
  std::filesystem::remove(Data("SPOOL.NET"));  // the network software took the entries
  env_.ClearFailures();
  app_.reset();
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_FALSE(Exists(Data("SPOOL.NET")));
  EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, "NETWORK.HAT")));
}

TEST_F(SynchronisationTest, SecondRunChangesNothing) {
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  std::string store = ReadBytes(FileDb("UPLOADS.BIN"));
  struct stat before {};
  stat(FileDb("UPLOADS.DAT").c_str(), &before);
  app_.reset();
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  struct stat after {};
  stat(FileDb("UPLOADS.DAT").c_str(), &after);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.BIN")), store);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not written back at all
  // A database whose directory is gone is reported on every run.
  EXPECT_EQ(RunLogEntries(), "Removed:  *.*           GONE     - C:\\BBS\\FILES\\GONE\r\n");
  EXPECT_EQ(ReadBytes(Data("STATKELB.DAT")).substr(52, 8), std::string("\3\0\0\0\3\0\0\0", 8));
}

TEST_F(SynchronisationTest, ArchiveThatCannotBeLookedIntoIsLeftForTheNextRun) {
  WriteBytes(Home("ARCS.CFG"), "504B\r\nZIP\r\n-\r\ntrue %1 %2 %3\r\n-\r\n-\r\n\r\n");
  WriteBytes(board_.RootPath("FILES/NET/desc.zip"), "PK FILE_ID.DIZ");
  env_.Fail(Op::kOpenFile, "MARLW.BAT", FaultEnv::Denied());  // a full disk, say
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  std::vector<FileEntry> network = Database("NETWORK");
  ASSERT_EQ(network.size(), 1u);  // hatch.txt only: no record with a description it lacks
  EXPECT_NE(ReadBytes(Home("BRDERROR.LOG")).find("RunBatchCommand - Permission denied"),
            std::string::npos);
  env_.ClearFailures();
  app_.reset();
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  network = Database("NETWORK");
  ASSERT_EQ(network.size(), 2u);
  EXPECT_EQ(network[1].record.Text(F::kFileName), "DESC.ZIP");
}

class BoardChangesDuringAScanTest : public SynchronisationTest,
                                    public ::testing::WithParamInterface<const char*> {};

TEST_P(BoardChangesDuringAScanTest, AreKept) {
  BoardAddsARecordWhenShowing(GetParam(), "UPLOADS", "BOARD.ZIP");
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  ASSERT_TRUE(board_changed_);
  std::vector<std::string> names;
  std::string board_text;
  for (const FileEntry& entry : Database("UPLOADS")) {
    names.push_back(Trim(entry.record.Text(F::kFileName)));
    if (names.back() == "BOARD.ZIP") board_text = entry.description;
  }
  // The board's record stays with its description; the scan's removals are made around it
  // and its new records go after it.
  std::vector<std::string> expected = {"A.ZIP", "OFFLINE.ZIP", "BOARD.ZIP",
                                       ShortNameAlias("My Holiday Photos.zip", 0), "NEW.TXT"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(board_text, "board text");
}

// A file the scan found gone and removed is uploaded again while the scan works: the board's
// new record stays when the removals are made again.
TEST_F(SynchronisationTest, RecordTheBoardAddsAgainForARemovedFileStays) {
  bool uploaded = false;
  view_.on_events = [&] {
    if (!uploaded && app_ &&
        app_->form().State(Control::ScanStatus).caption == "Scanning Databases" &&
        app_->form().State(Control::CurrentDB).caption == "UPLOADS") {
      uploaded = true;
      WriteBytes(board_.RootPath("FILES/UPLOADS/MISSING.ZIP"), "back");
      BoardAddsARecord(FileDb("UPLOADS.DAT"), FileDb("UPLOADS.BIN"), "MISSING.ZIP");
    }
  };
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  ASSERT_TRUE(uploaded);
  std::vector<std::string> descriptions;
  for (const FileEntry& entry : Database("UPLOADS")) {
    if (Trim(entry.record.Text(F::kFileName)) == "MISSING.ZIP") {
      descriptions.push_back(entry.description);
    }
  }
  EXPECT_EQ(descriptions, std::vector<std::string>{"board text"});
}

TEST_F(SynchronisationTest, FileTheBoardAddsItselfDuringTheScanGetsOneRecord) {
  BoardAddsARecordWhenShowing("Scanning Directories", "UPLOADS", "NEW.TXT");
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  ASSERT_TRUE(board_changed_);
  int records = 0;
  for (const FileEntry& entry : Database("UPLOADS")) {
    if (Trim(entry.record.Text(F::kFileName)) == "NEW.TXT") {
      ++records;
      EXPECT_EQ(entry.description, "board text");  // the board's own record stays
    }
  }
  EXPECT_EQ(records, 1);
  // Counted as the board's addition, not the run's: photos and hatch.txt only.
  EXPECT_EQ(ReadBytes(Data("STATKELB.DAT")).substr(52, 8), std::string("\2\0\0\0\2\0\0\0", 8));
}

// A database the scan of databases left as it was is not read again by the scan of
// directories, unless the board changed it in between.
TEST_F(SynchronisationTest, RecordTheBoardAddsBetweenTheScansIsSeen) {
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  app_.reset();
  // Written long enough ago that a later write must move the pair's stamps.
  for (const char* name : {"UPLOADS.DAT", "UPLOADS.BIN"}) {
    std::filesystem::last_write_time(
        FileDb(name), std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10));
  }
  WriteBytes(board_.RootPath("FILES/UPLOADS/late.txt"), "late");
  BoardAddsARecordWhenShowing("Scanning Databases", "NETWORK", "LATE.TXT");
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  ASSERT_TRUE(board_changed_);
  int records = 0;
  for (const FileEntry& entry : Database("UPLOADS")) {
    if (Trim(entry.record.Text(F::kFileName)) == "LATE.TXT") ++records;
  }
  EXPECT_EQ(records, 1);
}

INSTANTIATE_TEST_SUITE_P(Phases, BoardChangesDuringAScanTest,
                         ::testing::Values("Scanning Databases", "Scanning Directories"));

TEST_F(SynchronisationTest, DatabaseChangedTwiceIsLeftForTheNextRun) {
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  env_.Fail(Op::kReplaceFiles, "UPLOADS", Status::Changed("Changed by another program"));
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
  EXPECT_NE(ReadBytes(Home("BRDERROR.LOG"))
                .find("Database UPLOADS was changed by another program twice while it was "
                      "worked on; it is left for the next run"),
            std::string::npos);
}

TEST_F(SynchronisationTest, DirectoriesThisSystemCannotMapKeepTheirRecords) {
  struct Case {
    const char* path;
    const char* line;  // what the error-log line says
  } cases[] = {
      {"D:\\FILES", "Drive D: is not mapped; set MARLWICK_DRIVE_D"},
      {"E:\\FILES", "Drive E: is mapped to /nonexistent/marlwick, which is not a directory"},
      {"\\\\server\\files", "A path that starts with \"\\\" names nothing on this system"},
  };
  ScopedEnvVar unmapped("MARLWICK_DRIVE_D", "");
  ScopedEnvVar missing("MARLWICK_DRIVE_E", "/nonexistent/marlwick");
  for (const Case& c : cases) {
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("FAR", c.path, "A")});
    board_.WriteFileDatabase("FAR", {{MakeFileRecord("KEEP.ZIP", "kept"), "kept text"}});
    std::string records = ReadBytes(FileDb("FAR.DAT"));
    EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed) << c.path;
    EXPECT_EQ(ReadBytes(FileDb("FAR.DAT")), records) << c.path;
    std::string errors = ReadBytes(Home("BRDERROR.LOG"));
    EXPECT_NE(errors.find("Database FAR: The directory cannot be reached: " + std::string(c.line)),
              std::string::npos)
        << errors;
    EXPECT_EQ(RunLogEntries(), "") << c.path;
    std::filesystem::remove(Home("BRDERROR.LOG"));
    app_.reset();
  }
}

// Every file under a directory, by path, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path().string());
  }
  return files;
}

void PutBack(const std::string& root, const std::map<std::string, std::string>& files) {
  for (const auto& [path, bytes] : FilesUnder(root)) {
    if (files.count(path) == 0) std::filesystem::remove(path);
  }
  for (const auto& [path, bytes] : files) WriteBytes(path, bytes);
}

// What a run leaves that must come out the same however often it is interrupted: each
// database's records with their descriptions, and the spool's entries. A sequence number
// taken by a run that did not finish is not taken again, so it is left out.
std::string Outcome(const BoardWriter& board) {
  auto masked = [](FileRecord record) {
    record.SetInt(F::kSeqNum, 0);
    return record.bytes();
  };
  std::string outcome;
  for (std::string name : {"UPLOADS", "GONE", "NETWORK", "CDROM"}) {
    for (const FileEntry& entry : ReadFileDatabase(board.Path(BoardDir::kFileDb, name + ".DAT"),
                                                   board.Path(BoardDir::kFileDb, name + ".BIN"))) {
      outcome += masked(entry.record) + entry.description;
    }
    outcome += "|";
  }
  std::string spool = ReadBytes(board.Path(BoardDir::kData, "SPOOL.NET"));
  for (size_t at = 0; at + FileRecord::kSize <= spool.size();) {
    FileRecord record = FileRecord::FromBytes(spool.substr(at, FileRecord::kSize));
    size_t length = static_cast<size_t>(std::max(0, record.Int(F::kDescLength)));
    outcome += masked(record) + spool.substr(at + FileRecord::kSize, length);
    at += FileRecord::kSize + length;
  }
  return outcome;
}

// The statistics counter at bytes 56 to 59 of STATKELB.DAT (0 when there is none).
int32_t AddedFilesCounted(const std::string& statistics) {
  if (statistics.size() < 60) return 0;
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(statistics[56 + i]);
  return static_cast<int32_t>(value);
}

TEST_F(SynchronisationTest, RunEndedAtAnyCallIsMendedByTheNextRun) {
  std::string root = dir_.Sub("C");
  std::map<std::string, std::string> start = FilesUnder(root);
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  int64_t calls = env_.calls();
  std::string expected = Outcome(board_);
  int32_t counted = AddedFilesCounted(ReadBytes(Data("STATKELB.DAT")));
  ASSERT_GT(calls, 50);
  for (int64_t end = 1; end <= calls; ++end) {
    PutBack(root, start);
    app_.reset();
    env_.EndAtCall(end);
    Run("/Q");
    app_.reset();
    env_.EndAtCall(0);
    EXPECT_EQ(Run("/Q"), ExitStatus::kDone) << "ended at call " << end;
    EXPECT_EQ(Outcome(board_), expected) << "ended at call " << end;
    // The statistics may miss what the interrupted run added, never count a file twice.
    EXPECT_LE(AddedFilesCounted(ReadBytes(Data("STATKELB.DAT"))), counted)
        << "ended at call " << end;
    if (HasFailure()) break;
  }
}

// Every report of a run says what reached the live files: the run log's entries, the
// counters and the statistics agree with the records the run placed and removed, whatever the
// board held or changed meanwhile.
class ReportsSayWhatWasAppliedTest;

struct ReportCase {
  const char* name;
  std::function<void(ReportsSayWhatWasAppliedTest&)> arrange;
  int board_added;  // records the board itself added during the run
};

class ReportsSayWhatWasAppliedTest : public SynchronisationTest,
                                     public ::testing::WithParamInterface<ReportCase> {
 public:
  void HoldDuringTheRun(const std::string& name) { holder_ = Hold(FileDb(name)); }
  void FailSwaps() { env_.Fail(Op::kReplaceFiles, "UPLOADS", FaultEnv::Denied()); }
  void BoardChanges(const std::string& phase, const std::string& name) {
    BoardAddsARecordWhenShowing(phase, "UPLOADS", name);
  }
  size_t Records() const {
    size_t total = 0;
    for (const char* name : {"UPLOADS", "GONE", "NETWORK"}) total += Database(name).size();
    return total;
  }
  size_t PlacedByTheRun() const {
    size_t placed = 0;
    for (const char* name : {"UPLOADS", "GONE", "NETWORK"}) {
      for (const FileEntry& entry : Database(name)) {
        placed += Trim(entry.record.Text(F::kUploader)) == "Sysop Sam";
      }
    }
    return placed;
  }

 private:
  std::unique_ptr<File> holder_;
};

TEST_P(ReportsSayWhatWasAppliedTest, LogCountersAndStatisticsAgreeWithTheFiles) {
  size_t before = Records();
  size_t gone_records = Database("GONE").size();
  GetParam().arrange(*this);
  RecordingWatcher watcher;
  Run("/Q", &watcher);
  ASSERT_TRUE(watcher.summary.has_value());
  size_t placed = PlacedByTheRun();
  size_t removed = before + GetParam().board_added - (Records() - placed);
  std::string log = RunLogEntries();
  int64_t removed_entries = CountOccurrences(log, "Removed:  ") -
                            CountOccurrences(log, "Removed:  ERROR") -
                            CountOccurrences(log, "Removed:  *.*");
  if (log.find("Removed:  *.*           GONE") != std::string::npos) {
    removed_entries += static_cast<int64_t>(gone_records);
  }
  EXPECT_EQ(CountOccurrences(log, "Added..:  "), static_cast<int64_t>(placed)) << log;
  EXPECT_EQ(watcher.summary->files_added, static_cast<int64_t>(placed));
  EXPECT_EQ(AddedFilesCounted(ReadBytes(Data("STATKELB.DAT"))), static_cast<int32_t>(placed));
  EXPECT_EQ(removed_entries, static_cast<int64_t>(removed)) << log;
  EXPECT_EQ(watcher.summary->files_removed, static_cast<int64_t>(removed));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReportsSayWhatWasAppliedTest,
    ::testing::Values(
        ReportCase{"Normal", [](auto&) {}, 0},
        ReportCase{"RecordFileHeld", [](auto& t) { t.HoldDuringTheRun("UPLOADS.DAT"); }, 0},
        ReportCase{"StoreHeld", [](auto& t) { t.HoldDuringTheRun("UPLOADS.BIN"); }, 0},
        ReportCase{"BoardAddsDuringTheDatabaseScan",
                   [](auto& t) { t.BoardChanges("Scanning Databases", "BOARD.ZIP"); }, 1},
        ReportCase{"BoardAddsTheSameFileDuringTheDirectoryScan",
                   [](auto& t) { t.BoardChanges("Scanning Directories", "NEW.TXT"); }, 1},
        ReportCase{"SwapFails", [](auto& t) { t.FailSwaps(); }, 0}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// A record the board changed while the scan removed it stays, and is not reported removed.
TEST_F(SynchronisationTest, RecordTheBoardChangesDuringTheScanIsNotReportedRemoved) {
  view_.on_events = [this] {
    if (!board_changed_ && app_ &&
        app_->form().State(Control::ScanStatus).caption == "Scanning Databases" &&
        app_->form().State(Control::CurrentDB).caption == "UPLOADS") {
      board_changed_ = true;
      std::vector<FileEntry> entries =
          ReadFileDatabase(FileDb("UPLOADS.DAT"), FileDb("UPLOADS.BIN"));
      entries[1].record.SetText(F::kShortDesc, "Changed by the board");
      FileDatabaseBytes bytes = PackFileDatabase(entries);
      WriteBytes(FileDb("UPLOADS.DAT"), bytes.records);
      WriteBytes(FileDb("UPLOADS.BIN"), bytes.store);
    }
  };
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  ASSERT_TRUE(board_changed_);
  bool kept = false;
  for (const FileEntry& entry : Database("UPLOADS")) {
    kept |= Trim(entry.record.Text(F::kFileName)) == "MISSING.ZIP";
  }
  EXPECT_TRUE(kept);
  EXPECT_EQ(RunLogEntries().find("MISSING.ZIP"), std::string::npos) << RunLogEntries();
}

// Held means another program holds a file; a file the run cannot use for another reason is
// a failure the sysop hears of. A record file that can be read but not written keeps its
// locked line as well.
TEST_F(SynchronisationTest, FileThatCannotBeOpenedIsAFailureNotALock) {
  struct Case {
    const char* name;
    bool readable;
  } cases[] = {{"ReadOnlyRecordFile", true}, {"RecordFileNoOneMayOpen", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
    env_.ClearFailures();
    if (c.readable) {
      env_.Fail(Op::kOpenForWriting, "UPLOADS.DAT", FaultEnv::Denied());
    } else {
      env_.Fail(Op::kOpenFile, "UPLOADS.DAT", FaultEnv::Denied());
    }
    app_.reset();
    std::filesystem::remove(Home("BRDERROR.LOG"));
    EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
    EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
    std::string errors = ReadBytes(Home("BRDERROR.LOG"));
    EXPECT_NE(errors.find("Database UPLOADS: Permission denied"), std::string::npos) << errors;
    std::string log = RunLogEntries();
    EXPECT_EQ(log.find("UPLOADS  - Database file was locked...") != std::string::npos, c.readable)
        << log;
    EXPECT_FALSE(Exists(board_.Path(BoardDir::kTemp, "UPLOADS.DAT")));
  }
}

// A store the board holds keeps a gone directory's database whole: both files stay.
TEST_F(SynchronisationTest, HeldStoreOfAGoneDirectoryKeepsBothFiles) {
  std::string records = ReadBytes(FileDb("GONE.DAT"));
  std::unique_ptr<File> holder = Hold(FileDb("GONE.BIN"));
  ASSERT_NE(holder, nullptr);
  RecordingWatcher watcher;
  EXPECT_EQ(Run("/Q", &watcher), ExitStatus::kDone);
  EXPECT_EQ(ReadBytes(FileDb("GONE.DAT")), records);
  EXPECT_NE(RunLogEntries().find("Removed:  ERROR         GONE     - Database file was locked..."),
            std::string::npos);
  EXPECT_EQ(RunLogEntries().find("*.*"), std::string::npos);
  ASSERT_TRUE(watcher.summary.has_value());
  EXPECT_EQ(watcher.summary->files_removed, 2);  // the two of UPLOADS alone
  EXPECT_FALSE(Exists(Home("BRDERROR.LOG")));
}

// When the error log cannot take a line (a full disk), the summary does not send the sysop
// to it.
TEST_F(SynchronisationTest, SummarySaysWhenTheErrorLogCouldNotTakeItsLines) {
  env_.Fail(Op::kReplaceFiles, "UPLOADS", FaultEnv::Denied());
  env_.Fail(Op::kAppend, "BRDERROR.LOG", Status::Error(28, "No space left on device"));
  RecordingWatcher watcher;
  EXPECT_EQ(Run("/Q", &watcher), ExitStatus::kRunFailed);
  ASSERT_TRUE(watcher.summary.has_value());
  EXPECT_EQ(watcher.summary->failures_unwritten, watcher.summary->failures);
  std::string text = SummaryText(*watcher.summary, std::chrono::seconds(1), "BRDERROR.LOG");
  EXPECT_NE(text.find("2 failures (2 could not be written to BRDERROR.LOG)"), std::string::npos)
      << text;
  EXPECT_NE(errors_.str().find("2 of their lines could not be written to BRDERROR.LOG"),
            std::string::npos)
      << errors_.str();
}

struct DatabaseFault {
  const char* name;
  Op op;
  const char* path_part;
};

class OneDatabaseFailureTest : public SynchronisationTest,
                               public ::testing::WithParamInterface<DatabaseFault> {};

TEST_P(OneDatabaseFailureTest, EndsOnlyThatDatabasesWork) {
  const DatabaseFault& fault = GetParam();
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  std::string store = ReadBytes(FileDb("UPLOADS.BIN"));
  env_.Fail(fault.op, fault.path_part, FaultEnv::Denied());
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);  // a scheduler hears of it
  // Not emptied, not rebuilt, not extended: as it was.
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.BIN")), store);
  std::string errors = ReadBytes(Home("BRDERROR.LOG"));
  // One line names the database and the cause.
  size_t line = errors.find("modMarlwick ScanDatabases - Database UPLOADS: ");
  ASSERT_NE(line, std::string::npos) << errors;
  EXPECT_LT(errors.find("Permission denied", line), errors.find("\r\n", line)) << errors;
  EXPECT_EQ(RunLogEntries().find("UPLOADS"), std::string::npos);
  // The databases after it are worked on.
  EXPECT_EQ(ReadBytes(FileDb("GONE.DAT")), "");
  EXPECT_EQ(Database("NETWORK").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OneDatabaseFailureTest,
    ::testing::Values(DatabaseFault{"DirectoryThatCannotBeListed", Op::kFindFiles, "UPLOADS\\*.*"},
                      DatabaseFault{"DirectoryThatCannotBeReached", Op::kGetAttributes,
                                    "FILES\\UPLOADS"},
                      DatabaseFault{"StoreThatCannotBeRead", Op::kOpenFile, "UPLOADS.BIN"}),
    [](const ::testing::TestParamInfo<DatabaseFault>& info) { return info.param.name; });

TEST_F(SynchronisationTest, LockedDatabaseIsSkippedByBothScans) {
  std::unique_ptr<File> holder = Hold(FileDb("UPLOADS.DAT"));
  ASSERT_NE(holder, nullptr);
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
  std::string log = RunLogEntries();
  std::string locked = "Removed:  ERROR         UPLOADS  - Database file was locked...\r\n";
  EXPECT_EQ(log.find(locked), 0u);
  EXPECT_NE(log.find(locked, 1), std::string::npos);
  EXPECT_NE(log.find("HATCH.TXT"), std::string::npos);  // the other databases go on
}

// A database whose directory is gone is emptied only when the board does not hold it.
TEST_F(SynchronisationTest, HeldDatabaseOfAGoneDirectoryKeepsItsRecords) {
  std::unique_ptr<File> holder = Hold(FileDb("GONE.DAT"));
  ASSERT_NE(holder, nullptr);
  std::string records = ReadBytes(FileDb("GONE.DAT"));
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_EQ(ReadBytes(FileDb("GONE.DAT")), records);
  std::string log = RunLogEntries();
  EXPECT_NE(log.find("Removed:  ERROR         GONE     - Database file was locked...\r\n"),
            std::string::npos);
  EXPECT_EQ(log.find("*.*           GONE"), std::string::npos) << log;
}

// The store is not probed: the move back finds the board holding it and replaces neither
// file of the pair.
TEST_F(SynchronisationTest, HeldStoreKeepsThePairAndCountsAsLocked) {
  std::unique_ptr<File> holder = Hold(FileDb("UPLOADS.BIN"));
  ASSERT_TRUE(holder);
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  std::string store = ReadBytes(FileDb("UPLOADS.BIN"));
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.BIN")), store);
  std::string log = RunLogEntries();
  std::string locked = "Removed:  ERROR         UPLOADS  - Database file was locked...\r\n";
  size_t first = log.find(locked);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find(locked, first + 1), std::string::npos);  // by both scans
  EXPECT_FALSE(Exists(Home("BRDERROR.LOG")));
}

TEST_F(SynchronisationTest, FailedMoveBackIsLoggedAndTheRunGoesOn) {
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  std::string store = ReadBytes(FileDb("UPLOADS.BIN"));
  env_.Fail(Op::kReplaceFiles, "UPLOADS", FaultEnv::Denied());
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.BIN")), store);
  std::string errors = ReadBytes(Home("BRDERROR.LOG"));
  EXPECT_NE(errors.find("modMarlwick ScanDatabases - Database UPLOADS: Permission denied"),
            std::string::npos);
  EXPECT_NE(errors.find("modMarlwick ScanDirectories - Database UPLOADS: Permission denied"),
            std::string::npos);
  EXPECT_EQ(Database("NETWORK").size(), 1u);  // later databases are still scanned
}

TEST_F(SynchronisationTest, CancelDuringTheDatabaseScanStopsAfterTheDatabase) {
  bool pressed = false;
  view_.on_events = [&] {
    if (!pressed && app_->context().RunActive &&
        app_->form().State(Control::ScanStatus).caption == "Scanning Databases") {
      pressed = true;
      app_->Click(Control::cmdStop);
    }
  };
  EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(app_->form().State(Control::ScanStatus).caption, "Stopped");
  EXPECT_EQ(app_->form().State(Control::FilesAdded).caption, "0");
  EXPECT_EQ(Database("UPLOADS").size(), 2u);  // the started database was finished
  EXPECT_EQ(Database("GONE").size(), 2u);     // the next one was never reached
  EXPECT_FALSE(Exists(board_.Path(BoardDir::kScratch, "junk.tmp")));
}

TEST_F(SynchronisationTest, StatisticsFailureIsTheRunDriversOwn) {
  env_.Fail(Op::kOpenFile, "STATKELB", FaultEnv::Denied());
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  EXPECT_EQ(ReadBytes(Home("BRDERROR.LOG")),
            "Thu 2007-03-01 14:05:09 marlwick v1.7.070301  modMarlwick UpdateFiles - "
            "Permission denied\r\n");
  EXPECT_TRUE(Exists(board_.Path(BoardDir::kScratch, "junk.tmp")));  // later steps skipped
  EXPECT_FALSE(app_->context().RunActive);
  EXPECT_TRUE(app_->form().State(Control::cmdCancel).enabled);  // the window can close again
}

TEST_F(SynchronisationTest, WatchedQuietRunShowsWhereItIsAndSumsUp) {
  std::unique_ptr<File> holder = Hold(FileDb("UPLOADS.DAT"));
  ASSERT_NE(holder, nullptr);
  env_.Fail(Op::kOpenFile, "STATKELB", FaultEnv::Denied());
  RecordingWatcher watcher;
  EXPECT_EQ(Run("/Q", &watcher), ExitStatus::kRunFailed);
  EXPECT_EQ(watcher.started, 1);
  // CDROM is not walked without /SCD: three databases per scan.
  for (const char* shown : {"Scanning Databases: database 2 of 3, GONE, 0 added, 2 removed",
                            "Scanning Directories: database 3 of 3, NETWORK, 1 added, 2 removed"}) {
    EXPECT_NE(std::find(watcher.texts.begin(), watcher.texts.end(), shown), watcher.texts.end())
        << shown;
  }
  ASSERT_TRUE(watcher.summary.has_value());
  EXPECT_EQ(watcher.summary->files_added, 1);
  EXPECT_EQ(watcher.summary->files_removed, 2);
  EXPECT_EQ(watcher.summary->databases_skipped, 1);  // once, however many lines say so
  EXPECT_EQ(watcher.summary->failures, 1);
  EXPECT_EQ(errors_.str().rfind("marlwick: the run could not finish its own steps; BRDERROR.LOG "
                                "in /",
                                0),
            0u)
      << errors_.str();
}

TEST_F(SynchronisationTest, EmptySysPathsFieldIsNamedAndNothingIsTouched) {
  std::string sys_paths = ReadBytes(Home("SYSPATHS.CFG"));
  sys_paths.replace(240, 40, std::string(40, '\0'));  // TempPath, never filled
  sys_paths.replace(280, 40, std::string(40, ' '));   // FileDbPath
  WriteBytes(Home("SYSPATHS.CFG"), sys_paths);
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  EXPECT_EQ(Run("/Q /N"), ExitStatus::kRunFailed);  // the preview fails as the run does
  EXPECT_NE(errors_.str().find("SYSPATHS.CFG TempPath, FileDbPath are empty"), std::string::npos)
      << errors_.str();
  app_.reset();
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  EXPECT_NE(ReadBytes(Home("BRDERROR.LOG"))
                .find("modMarlwick UpdateFiles - SYSPATHS.CFG TempPath, FileDbPath are empty\r\n"),
            std::string::npos)
      << ReadBytes(Home("BRDERROR.LOG"));
  EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
}

TEST_F(SynchronisationTest, AWorkDirectoryThatIsTheBoardsOwnStopsTheRunBeforeItDeletes) {
  // A field as the sysop might write it: another spelling of the same directory.
  auto field = [](const std::string& path) { return path + std::string(40 - path.size(), ' '); };
  struct Case {
    size_t offset;  // of the field set to another's directory
    std::string value;
    const char* says;
  } cases[] = {
      {240, "c:\\bbs\\filedb\\", "TempPath and FileDbPath are the same directory"},
      {360, "C:/BBS/DATA", "ScratchPath and DataPath are the same directory"},
      {360, "C:\\BBS\\HOME", "ScratchPath and HomePath are the same directory"},
  };
  std::string original = ReadBytes(Home("SYSPATHS.CFG"));
  std::string records = ReadBytes(FileDb("UPLOADS.DAT"));
  std::string users = ReadBytes(Data("USERFILE.DAT"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::string sys_paths = original;
    sys_paths.replace(c.offset, 40, field(c.value));
    WriteBytes(Home("SYSPATHS.CFG"), sys_paths);
    app_.reset();
    EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
    EXPECT_NE(ReadBytes(Home("BRDERROR.LOG")).find(c.says), std::string::npos);
    EXPECT_EQ(ReadBytes(FileDb("UPLOADS.DAT")), records);
    EXPECT_EQ(ReadBytes(Data("USERFILE.DAT")), users);
    EXPECT_TRUE(Exists(Home("DATABASE.CFG")));
  }
}

class StartedElsewhereTest : public SyncTest {};

TEST_F(StartedElsewhereTest, RelativeDirectoryMissingUnderHomeGetsNoOtherFiles) {
  board_.WriteGroups({MakeGroup("F", "A")});
  board_.WriteDatabases({MakeDatabase("ONE", board_.BoardPath("FILES\\ONE"), "A"),
                         MakeDatabase("TWO", "FILES\\TWO", "A")});
  WriteBytes(board_.RootPath("FILES/ONE/one.txt"), "1");
  board_.WriteUsers({MakeUser("Sysop Sam")});
  // Started in a copy of the home directory that has FILES\TWO; the home directory has not.
  std::string elsewhere = dir_.Sub("elsewhere");
  WriteBytes(elsewhere + "/SYSPATHS.CFG", ReadBytes(Home("SYSPATHS.CFG")));
  WriteBytes(elsewhere + "/FILES/TWO/two.txt", "2");
  WriteBytes(elsewhere + "/FILES/TWO/one.txt", "a namesake of ONE's file");
  ScopedCurrentDir started_there(elsewhere);
  EXPECT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  EXPECT_EQ(Database("ONE").size(), 1u);
  EXPECT_TRUE(Database("TWO").empty());  // never ONE's files
  // Not left alone in silence: the line says which directory and why.
  std::string errors = ReadBytes(elsewhere + "/BRDERROR.LOG");
  EXPECT_NE(errors.find("Database TWO: The directory FILES\\TWO is found from the current "
                        "directory but not under HomePath"),
            std::string::npos)
      << errors;
}

TEST_F(StartedElsewhereTest, DriveLetterPathsNameTheirOwnRootInEitherSeparatorAndCase) {
  std::string written = board_.BoardPath("FILES\\ONE");  // C:\BBS\FILES\ONE
  std::string slashes = written;
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  std::string lower = slashes;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  for (const std::string& path : {written, slashes, lower}) {
    SCOPED_TRACE(path);
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("ONE", path, "A")});
    board_.WriteFileDatabase("ONE", {});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    std::filesystem::remove_all(board_.RootPath("FILES/ONE"));
    WriteBytes(board_.RootPath("FILES/ONE/one.txt"), "1");
    WriteBytes(board_.RootPath("FILES/ONE/two.txt"), "2");
    app_.reset();
    EXPECT_EQ(Run("/Q"), ExitStatus::kDone);
    EXPECT_EQ(Database("ONE").size(), 2u);
  }
}

}  // namespace
}  // namespace marlwick::testing_support
