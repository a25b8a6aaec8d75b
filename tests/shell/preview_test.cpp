/*
 * These tests run the program with /N as a preview on a built board and snapshot the whole
 * temporary tree before and after to check that no byte changed. They check that standard output
 * holds the expected entries and notes and ends with a summary line. The same board is then given
 * a real /Q run, whose log entries must equal the preview's non-warning lines in order. A
 * parameterised suite also compares exit status and error lines between the preview and the run on
 * boards with held files, unusual drive paths, broken paths and leftover recovery files. Further
 * tests check that a preview tells a watcher nothing and sends its error lines to standard error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "shell/sync_fixture.h"

namespace marlwick::testing_support {
namespace {

// Each case describes one board change for the preview to show. build runs after UPLOADS is reset
// to its single KEPT.TXT record.
struct PreviewCase {
  const char* name;
  const char* switches;  // given to the preview and then to the real run
  std::function<void(BoardWriter& board)> build;
  std::vector<std::string> shown;  // entries and notes the preview must print, among others
  const char* summary;             // the summary line without its time
};

class PreviewTest : public SyncTest {
 protected:
  // The tmp directory lies inside dir_, so the snapshots of dir_ would catch anything the preview
  // left there.
  PreviewTest() : tmp_("TMPDIR", dir_.Sub("tmp")) {
    std::filesystem::create_directories(dir_.Sub("tmp"));
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                           MakeDatabase("GONE", board_.BoardPath("FILES\\GONE"), "A"),
                           MakeDatabase("NETWORK", board_.BoardPath("FILES\\NET"), "A")});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    board_.WriteNetFile(1, "SystemId = 42\r\n");
    board_.WriteSeqNum(41);
    board_.WriteStatistics(7, 7);
    std::filesystem::create_directories(board_.RootPath("FILES/UPLOADS"));
    std::filesystem::create_directories(board_.RootPath("FILES/NET"));
    WriteBytes(board_.RootPath("FILES/UPLOADS/kept.txt"), "kept");
    board_.WriteFileDatabase("UPLOADS", {{MakeFileRecord("KEPT.TXT", "Kept"), "kept text"}});
    board_.WriteFileDatabase("NETWORK", {});
    board_.WriteNetMarker("NETWORK");
    // A stray file in the scratch directory. If the preview removed it, the before and after
    // snapshots would differ.
    WriteBytes(board_.Path(BoardDir::kScratch, "junk.tmp"), "junk");
  }

  // The preview's standard output split into the entries and notes, and the summary line.
  void RunPreview(const std::string& switches, std::vector<std::string>* shown,
                  std::string* summary) {
    // output_ is shared across runs, so it is cleared before each one.
    output_.str("");
    EXPECT_EQ(Run("/N " + switches), ExitStatus::kDone) << errors_.str();
    *shown = Lines(output_.str(), "\n");
    ASSERT_FALSE(shown->empty());
    *summary = shown->back();
    shown->pop_back();
  }

  ScopedEnvVar tmp_;  // the preview's own directory is made here and must be gone after
};

TEST_F(PreviewTest, ChangesNoByteOfTheBoardAndShowsWhatTheRunThenDoes) {
  // Declared outside the cases so a file held by the locked case stays open through both runs. It
  // is released at the end of each case.
  std::unique_ptr<File> holder;
  const std::vector<PreviewCase> cases = {
      {"adds",
       "",
       [](BoardWriter& board) { WriteBytes(board.RootPath("FILES/UPLOADS/new.txt"), "new"); },
       {"Added..:  NEW.TXT       UPLOADS  - new.txt"},
       "preview: 1 file added, 0 removed, 0 databases skipped, 0 failures"},
      {"removes",
       "",
       [](BoardWriter& board) {
         board.WriteFileDatabase("UPLOADS", {{MakeFileRecord("KEPT.TXT", "Kept"), "kept"},
                                             {MakeFileRecord("OLD.ZIP", "Old one"), "old"}});
         board.WriteFileDatabase(
             "GONE", {{MakeFileRecord("X.ZIP", "x"), "x"}, {MakeFileRecord("Y.ZIP", "y"), "y"}});
       },
       {"Removed:  OLD.ZIP       UPLOADS  - Old one",
        "Removed:  *.*           GONE     - C:\\BBS\\FILES\\GONE",
        "Warning: database GONE would lose every record (2)"},
       "preview: 0 files added, 3 removed, 0 databases skipped, 0 failures"},
      {"every record of a database whose files are gone",
       "",
       [](BoardWriter& board) {
         std::filesystem::remove(board.RootPath("FILES/UPLOADS/kept.txt"));
       },
       {"Removed:  KEPT.TXT      UPLOADS  - Kept",
        "Warning: database UPLOADS would lose every record (1)"},
       "preview: 0 files added, 1 removed, 0 databases skipped, 0 failures"},
      {"network database",
       "/H",
       [](BoardWriter& board) { WriteBytes(board.RootPath("FILES/NET/hatch.txt"), "h"); },
       {"Added..:  HATCH.TXT     NETWORK  - hatch.txt"},
       "preview: 1 file added, 0 removed, 0 databases skipped, 0 failures"},
      {"database whose files the run would create",
       "",
       [](BoardWriter& board) {
         std::filesystem::remove(board.Path(BoardDir::kFileDb, "NETWORK.DAT"));
         std::filesystem::remove(board.Path(BoardDir::kFileDb, "NETWORK.BIN"));
         WriteBytes(board.RootPath("FILES/NET/hatch.txt"), "h");
       },
       {"Added..:  HATCH.TXT     NETWORK  - hatch.txt"},
       "preview: 1 file added, 0 removed, 0 databases skipped, 0 failures"},
      {"locked database",
       "",
       [&](BoardWriter& board) {
         WriteBytes(board.RootPath("FILES/UPLOADS/new.txt"), "new");
         // While UPLOADS.DAT is held, the new file is not reported and UPLOADS counts as 1 skipped
         // database.
         holder = Hold(board.Path(BoardDir::kFileDb, "UPLOADS.DAT"));
       },
       {"Removed:  ERROR         UPLOADS  - Database file was locked..."},
       "preview: 0 files added, 0 removed, 1 database skipped, 0 failures"},  // once a run
      {"pending move back and an archive with a comment command",
       "",
       [](BoardWriter& board) {
         // This leaves a copy of the live UPLOADS.DAT in TEMP with a .MOV list naming it, and adds
         // an archiver entry with a comment command. The only expected entry is the DESC.ZIP add.
         std::string live = ReadBytes(board.Path(BoardDir::kFileDb, "UPLOADS.DAT"));
         board.WriteFile(BoardDir::kTemp, "UPLOADS.DAT", live);
         board.WriteFile(BoardDir::kTemp, "UPLOADS.MOV", "UPLOADS.DAT\r\nEND\r\n");
         board.WriteFile(BoardDir::kHome, "ARCS.CFG",
                         "504B\r\nZIP\r\n-\r\ncp %1 %3/%2\r\n-\r\n-\r\necho said >> %1\r\n");
         board.WriteFile(BoardDir::kText, "ZIPCOMNT.TXT", "the board's comment");
         WriteBytes(board.RootPath("FILES/NET/desc.zip"), "PK FILE_ID.DIZ");
       },
       {"Added..:  DESC.ZIP      NETWORK  - PK FILE_ID.DIZ"},
       "preview: 1 file added, 0 removed, 0 databases skipped, 0 failures"},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from UPLOADS with its one record, so an earlier case's database edits do
    // not carry over.
    board_.WriteFileDatabase("UPLOADS", {{MakeFileRecord("KEPT.TXT", "Kept"), "kept text"}});
    c.build(board_);
    // Taken after build, so only changes made by the preview itself count.
    std::map<std::string, std::string> before = Snapshot(dir_.path());

    std::vector<std::string> shown;
    std::string summary;
    RunPreview(c.switches, &shown, &summary);
    EXPECT_EQ(Changed(before, Snapshot(dir_.path())), std::vector<std::string>{});
    for (const std::string& line : c.shown) {
      EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
    }
    // After the summary's counts come ", " and the time, which is not compared.
    EXPECT_EQ(summary.rfind(std::string(c.summary) + ", ", 0), 0u) << summary;

    // The real run then writes the entries the preview showed, in the same order.
    app_.reset();
    EXPECT_EQ(Run("/Q " + std::string(c.switches)), ExitStatus::kDone);
    std::vector<std::string> entries;
    for (const std::string& line : shown) {
      // Warnings are preview notes, not log entries, so they are left out before comparing.
      if (line.rfind("Warning: ", 0) != 0) entries.push_back(line);
    }
    EXPECT_EQ(Lines(RunLogEntries(), "\r\n"), entries);
    // A run does write what the preview did not.
    EXPECT_NE(Changed(before, Snapshot(dir_.path())), std::vector<std::string>{});

    // The next case starts from a board this run has settled.
    app_.reset();
    // The held file is released after the run's Application is gone. Then the archiver setup, the
    // logs and the added files are removed and the fixture's files and databases restored.
    holder.reset();
    for (const char* file : {"ARCS.CFG", "MARLWICK.LOG", "BRDERROR.LOG"}) {
      std::filesystem::remove(Home(file));
    }
    for (const char* file : {"new.txt", "desc.zip"}) {
      std::filesystem::remove(board_.RootPath("FILES/UPLOADS/" + std::string(file)));
      std::filesystem::remove(board_.RootPath("FILES/NET/" + std::string(file)));
    }
    std::filesystem::remove(board_.RootPath("FILES/NET/hatch.txt"));
    WriteBytes(board_.RootPath("FILES/UPLOADS/kept.txt"), "kept");
    board_.WriteFileDatabase("NETWORK", {});
    board_.WriteFileDatabase("GONE", {});
  }
}

// A preview's entries go to standard output, which a progress line on the terminal would
// break up.
TEST_F(PreviewTest, AWatcherHearsNothingOfAPreview) {
  RecordingWatcher watcher;
  // The Application is built directly, not through Run, so the watcher can be attached before Main
  // starts.
  app_ = std::make_unique<Application>(env_, view_);
  app_->SetWatcher(&watcher);
  EXPECT_EQ(app_->Main("/N", output_, errors_), ExitStatus::kDone) << errors_.str();
  EXPECT_EQ(watcher.started, 0);
  EXPECT_EQ(watcher.texts, std::vector<std::string>{});
}

TEST_F(PreviewTest, ErrorLinesGoToStandardErrorInsteadOfTheErrorLog) {
  // The archiver command names a program that cannot be started, so describing a.zip fails.
  board_.WriteFile(BoardDir::kHome, "ARCS.CFG",
                   "504B\r\nZIP\r\n-\r\nnot-installed %1\r\n-\r\n-\r\n\r\n");
  WriteBytes(board_.RootPath("FILES/UPLOADS/a.zip"), "PK FILE_ID.DIZ");
  std::map<std::string, std::string> before = Snapshot(dir_.path());
  // /PREVIEW is also a preview, and a failed step makes it end with kRunFailed.
  EXPECT_EQ(Run("/PREVIEW"), ExitStatus::kRunFailed);
  EXPECT_EQ(Changed(before, Snapshot(dir_.path())), std::vector<std::string>{});
  EXPECT_NE(errors_.str().find("RunBatchCommand - Archiver not installed: not-installed"),
            std::string::npos)
      << errors_.str();
  EXPECT_NE(output_.str().find("1 failure (see standard error)"), std::string::npos)
      << output_.str();
}

// A board the preview and then the run meet: built on the fixture's board, with a holder of
// a file when the case holds one.
struct EqualRunCase {
  const char* name;
  const char* switches;
  // build may store an open file in holder, and the test keeps it open through both the preview
  // and the real run.
  std::function<void(BoardWriter&, std::unique_ptr<File>&)> build;
};

// This reuses PreviewTest's board and adds one case's changes on top of it.
class PreviewEqualsTheRunTest : public PreviewTest,
                                public ::testing::WithParamInterface<EqualRunCase> {
 protected:
  // The error-log lines in a text: those led by the fixture clock's time stamp.
  static std::vector<std::string> ErrorLines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text, end)) {
      // Stamped lines are error lines. Entries and the summary do not carry the stamp, and the
      // same stamp in standard error and BRDERROR.LOG lets the two lists be compared as they are.
      if (line.rfind("Thu 2007-03-01 14:05:09 ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

// The file opened as the board's programs open it.
std::unique_ptr<File> HeldByTheBoard(const std::string& path) {
  std::unique_ptr<File> holder;
  // The status is not checked. If the open fails, holder stays empty and nothing is held.
  Env::Default().OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting,
                          &holder);
  return holder;
}

// A file a run wrote for itself, as an earlier run would have left it.
void WriteOwn(BoardWriter& board, BoardDir dir, const std::string& name, const std::string& bytes) {
  board.WriteFile(dir, name, bytes);
  std::filesystem::permissions(board.Path(dir, name), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_write);
}

// SYSPATHS.CFG with one field replaced, padded as the board pads it.
void SetSysPath(BoardWriter& board, size_t offset, const std::string& value) {
  std::string image = ReadBytes(board.Path(BoardDir::kHome, "SYSPATHS.CFG"));
  // The field is 40 bytes and is padded with spaces. For example, "Q:\BBS\TEMP" is 11 characters
  // plus 29 spaces, and "" becomes 40 spaces.
  image.replace(offset, 40, value + std::string(40 - value.size(), ' '));
  board.WriteFile(BoardDir::kHome, "SYSPATHS.CFG", image);
}

TEST_P(PreviewEqualsTheRunTest, EntriesFailuresAndStatus) {
  std::unique_ptr<File> holder;
  GetParam().build(board_, holder);
  std::map<std::string, std::string> before = Snapshot(dir_.path());
  // The preview's status is kept, and the real run must end with the same one.
  ExitStatus previewed = Run("/N " + std::string(GetParam().switches));
  EXPECT_EQ(Changed(before, Snapshot(dir_.path())), std::vector<std::string>{});
  std::vector<std::string> entries;
  std::vector<std::string> shown = Lines(output_.str(), "\n");
  // Stopping at i + 1 skips the summary and is also safe when no line was printed.
  for (size_t i = 0; i + 1 < shown.size(); ++i) {  // the last line is the summary
    if (shown[i].rfind("Warning: ", 0) != 0 && !shown[i].empty()) entries.push_back(shown[i]);
  }
  std::vector<std::string> preview_errors = ErrorLines(errors_.str(), "\n");

  app_.reset();
  // The app is reset first, so the real run gets a fresh Application.
  EXPECT_EQ(Run("/Q " + std::string(GetParam().switches)), previewed) << errors_.str();
  std::vector<std::string> logged;
  for (const std::string& line : Lines(RunLogEntries(), "\r\n")) {
    if (!line.empty()) logged.push_back(line);
  }
  EXPECT_EQ(entries, logged);
  // The preview's stamped lines on standard error must be the same lines the real run writes to
  // BRDERROR.LOG.
  EXPECT_EQ(preview_errors, ErrorLines(ReadBytes(Home("BRDERROR.LOG")), "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, PreviewEqualsTheRunTest,
    ::testing::Values(
        EqualRunCase{"AddsAndRemovals", "",
                     [](BoardWriter& board, std::unique_ptr<File>&) {
                       WriteBytes(board.RootPath("FILES/UPLOADS/new.txt"), "new");
                       board.WriteFileDatabase("UPLOADS",
                                               {{MakeFileRecord("KEPT.TXT", "Kept"), "kept"},
                                                {MakeFileRecord("OLD.ZIP", "Old one"), "old"}});
                     }},
        EqualRunCase{"ADatabaseLosingEveryRecord", "",
                     [](BoardWriter& board, std::unique_ptr<File>&) {
                       std::filesystem::remove(board.RootPath("FILES/UPLOADS/kept.txt"));
                     }},
        EqualRunCase{"NetworkDatabases", "/H",
                     [](BoardWriter& board, std::unique_ptr<File>&) {
                       WriteBytes(board.RootPath("FILES/NET/hatch.txt"), "h");
                       WriteBytes(board.RootPath("FILES/NET/more.txt"), "m");
                     }},
        EqualRunCase{"RecordFileHeld", "",
                     [](BoardWriter& board, std::unique_ptr<File>& holder) {
                       WriteBytes(board.RootPath("FILES/UPLOADS/new.txt"), "new");
                       // This holds the record file; the next case holds the .BIN store instead.
                       holder = HeldByTheBoard(board.Path(BoardDir::kFileDb, "UPLOADS.DAT"));
                     }},
        EqualRunCase{"StoreHeld", "",
                     [](BoardWriter& board, std::unique_ptr<File>& holder) {
                       WriteBytes(board.RootPath("FILES/UPLOADS/new.txt"), "new");
                       holder = HeldByTheBoard(board.Path(BoardDir::kFileDb, "UPLOADS.BIN"));
                     }},
        EqualRunCase{"UnmappedDriveInADatabasePath", "",
                     [](BoardWriter& board, std::unique_ptr<File>&) {
                       board.WriteDatabases(
                           {MakeDatabase("UPLOADS", board.BoardPath("FILES\\UPLOADS"), "A"),
                            MakeDatabase("FAR", "Q:\\FILES\\FAR", "A")});
                       board.WriteFileDatabase("FAR", {{MakeFileRecord("FAR.ZIP", "Far"), "f"}});
                     }},
        EqualRunCase{"UnmappedDriveInSysPaths", "",
                     [](BoardWriter& board, std::unique_ptr<File>&) {
                       SetSysPath(board, 240, "Q:\\BBS\\TEMP");  // TempPath
                       WriteBytes(board.RootPath("FILES/UPLOADS/new.txt"), "new");
                     }},
        EqualRunCase{"MalformedSysPaths", "",
                     [](BoardWriter& board, std::unique_ptr<File>&) {
                       SetSysPath(board, 280, "");  // FileDbPath
                     }},
        EqualRunCase{
            "PendingMoveBackWithADifferentPair", "",
            [](BoardWriter& board, std::unique_ptr<File>&) {
              // What a run killed inside its swap leaves: a pair without OLD.ZIP.
              board.WriteFileDatabase("UPLOADS", {{MakeFileRecord("KEPT.TXT", "Kept"), "kept"}});
              // TEMP gets copies of the one-record pair and a .MOV list naming both files.
              for (const char* file : {"UPLOADS.DAT", "UPLOADS.BIN"}) {
                WriteOwn(board, BoardDir::kTemp, file,
                         ReadBytes(board.Path(BoardDir::kFileDb, file)));
              }
              WriteOwn(board, BoardDir::kTemp, "UPLOADS.MOV",
                       "UPLOADS.BIN\r\nUPLOADS.DAT\r\nEND\r\n");
              // The live pair then grows to three records, so it no longer matches the pair
              // waiting in TEMP.
              board.WriteFileDatabase("UPLOADS", {{MakeFileRecord("KEPT.TXT", "Kept"), "kept"},
                                                  {MakeFileRecord("OLD.ZIP", "Old one"), "old"},
                                                  {MakeFileRecord("NEW.TXT", "New"), "new"}});
              WriteBytes(board.RootPath("FILES/UPLOADS/new.txt"), "new");
            }},
        EqualRunCase{"EntriesWaitingForTheSpool", "/H",
                     [](BoardWriter& board, std::unique_ptr<File>&) {
                       // A .HAT file in TEMP, of the kind a run writes for itself, already lists
                       // an entry waiting for the spool.
                       WriteOwn(board, BoardDir::kTemp, "NETWORK.HAT",
                                "SPOOL.NET\r\nWAITING.ZIP entry\r\n");
                       WriteBytes(board.RootPath("FILES/NET/hatch.txt"), "h");
                     }}),
    [](const ::testing::TestParamInfo<EqualRunCase>& info) {
      // Each case's name becomes the test's name.
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace marlwick::testing_support
