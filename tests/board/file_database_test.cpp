/*
 * Tests a file database: a record file .DAT whose records point by one-based offset and length
 * into a description store .BIN, both in the file database directory. DatabaseRebuild copies the
 * kept records and descriptions into work copies in the temp directory and swaps them in;
 * DatabaseAppend adds records and descriptions at the ends; ProbeForScan and Empty check whether
 * another program holds either file. A .MOV marker in the temp directory lists the files still to
 * move back, and the next probe completes or drops that move, or refuses a marker the program
 * wouldn't have written.
 */
#include "board/file_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/database_append.h"
#include "board/database_rebuild.h"
#include "board_fixture.h"
#include "common/trap.h"

namespace marlwick {
namespace {

using testing_support::BoardDir;
using testing_support::Exists;
using testing_support::FaultEnv;
using testing_support::FileEntry;
using testing_support::MakeFileRecord;
using testing_support::Op;
using testing_support::ReadBytes;
using testing_support::RecordFileBytes;

using L = FileRecordLayout;

// Builds a record whose description starts at byte offset of the store and runs length bytes.
FileRecord RecordPointingAt(const std::string& name, int32_t offset, int32_t length) {
  FileRecord record = MakeFileRecord(name);
  record.SetInt(L::kDescOffset, offset);
  record.SetInt(L::kDescLength, length);
  return record;
}

class FileDatabaseTest : public BoardFixture {
 protected:
  // The live pair is in the file database directory; the work copies and the marker are in the
  // temp directory.
  std::string Live(const char* extension) const {
    return board.Path(BoardDir::kFileDb, std::string("GAMES") + extension);
  }
  std::string Work(const char* extension) const {
    return board.Path(BoardDir::kTemp, std::string("GAMES") + extension);
  }
  // Writes both live files directly, so a test can set any offsets and store bytes.
  void WriteLive(const std::vector<FileRecord>& records, const std::string& store) {
    board.WriteFile(BoardDir::kFileDb, "GAMES.DAT", RecordFileBytes(records));
    board.WriteFile(BoardDir::kFileDb, "GAMES.BIN", store);
  }
  std::vector<FileEntry> ReadLive() const {
    return testing_support::ReadFileDatabase(Live(".DAT"), Live(".BIN"));
  }
  void ExpectNoLeftovers() const {
    EXPECT_FALSE(Exists(Work(".DAT")));
    EXPECT_FALSE(Exists(Work(".BIN")));
    EXPECT_FALSE(Exists(Work(".MOV")));
  }
  // Rebuilds the database keeping every record.
  Status KeepAll() {
    // Record numbers run from 1 to RecordCount; each record's description is read and kept
    // unchanged.
    DatabaseRebuild rebuild(database);
    ThrowIfFailed(rebuild.Start());
    for (int64_t n = 1; n <= rebuild.RecordCount(); ++n) {
      FileRecord record;
      std::string description;
      ThrowIfFailed(rebuild.ReadRecord(n, &record));
      ThrowIfFailed(rebuild.ReadDescription(record, &description));
      ThrowIfFailed(rebuild.Keep(record, description));
    }
    return rebuild.Finish();
  }

  // Spaces and lower case in the name test how the file names are derived.
  FileDatabase database{context, " games "};
};

TEST_F(FileDatabaseTest, NamesFilesByTheTrimmedUpperCaseName) {
  EXPECT_EQ(database.name(), "GAMES");
  EXPECT_EQ(database.live_records(), context.SysPaths.FileDbPath + "\\GAMES.DAT");
  EXPECT_EQ(database.network_marker(), context.SysPaths.FileDbPath + "\\GAMES.NET");
  EXPECT_EQ(database.work_store(), context.SysPaths.TempPath + "\\GAMES.BIN");
}

TEST_F(FileDatabaseTest, RebuildPacksTheKeptDescriptionsFromByteOne) {
  FileRecord first = RecordPointingAt("ONE.ZIP", 3, 5);
  // Bytes outside the offset field must come through the rebuild untouched.
  first.SetInt(L::kInt16At248, 0x1234);
  first.SetText(L::kTextAt518, "\x01\xFFkeep");
  WriteLive({first, RecordPointingAt("TWO.ZIP", 10, 9), RecordPointingAt("THREE.ZIP", 19, 7)},
            "XXone\r\nYYtwo two\r\nthree\r\nZZ");
  {
    // In the store "XXone\r\nYYtwo two\r\nthree\r\nZZ", offset 3 length 5 is "one\r\n", 10 and 9
    // is "two two\r\n", and 19 and 7 is "three\r\n"; keeping the first and third packs them to
    // offsets 1 and 6.
    DatabaseRebuild rebuild(database);
    ASSERT_TRUE(rebuild.Start().ok());
    ASSERT_EQ(rebuild.RecordCount(), 3);
    for (int64_t n : {1, 3}) {
      FileRecord record;
      std::string description;
      ASSERT_TRUE(rebuild.ReadRecord(n, &record).ok());
      ASSERT_TRUE(rebuild.ReadDescription(record, &description).ok());
      ASSERT_TRUE(rebuild.Keep(record, description).ok());
    }
    ASSERT_TRUE(rebuild.Finish().ok());
  }
  EXPECT_EQ(ReadBytes(Live(".BIN")), "one\r\nthree\r\n");
  std::vector<FileEntry> kept = ReadLive();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].record.Int(L::kDescOffset), 1);
  EXPECT_EQ(kept[1].record.Int(L::kDescOffset), 6);
  EXPECT_EQ(kept[1].record.Int(L::kDescLength), 7);
  FileRecord expected_first = first;
  expected_first.SetInt(L::kDescOffset, 1);
  EXPECT_EQ(kept[0].record, expected_first);  // every other byte as it was
  ExpectNoLeftovers();
}

TEST_F(FileDatabaseTest, KeptDescriptionIsWhatTheStoreHolds) {
  // In "abcdef" offset 1 is "a"; an offset below 1, a length below 1 or an offset past the end
  // gives nothing, and a range running past the end is cut there, so offset 3 with length 100
  // keeps "cdef" and a length of INT_MAX keeps the whole store.
  struct Case {
    int32_t offset;
    int32_t length;
    const char* description;  // read from the store "abcdef" and written back
  } cases[] = {
      {0, 5, ""},
      {-3, 5, ""},
      {3, -1, ""},
      {3, 0, ""},
      {3, 100, "cdef"},
      {7, 2, ""},
      {1, INT_MAX, "abcdef"},
      {2, 3, "bcd"},
  };
  for (const Case& c : cases) {
    WriteLive({RecordPointingAt("A.ZIP", c.offset, c.length), RecordPointingAt("B.ZIP", 1, 1)},
              "abcdef");
    ASSERT_TRUE(KeepAll().ok());
    std::vector<FileEntry> kept = ReadLive();
    ASSERT_EQ(kept.size(), 2u);
    std::string context_text = std::to_string(c.offset) + "," + std::to_string(c.length);
    EXPECT_EQ(kept[0].description, c.description) << context_text;
    EXPECT_EQ(kept[0].record.Int(L::kDescLength), static_cast<int32_t>(strlen(c.description)))
        << context_text;
    // The next record's description follows right after the bytes actually kept.
    EXPECT_EQ(kept[1].record.Int(L::kDescOffset), 1 + static_cast<int32_t>(strlen(c.description)))
        << context_text;
    // B.ZIP's one byte, the store's first, follows the kept bytes.
    EXPECT_EQ(kept[1].description, "a") << context_text;
  }
}

TEST_F(FileDatabaseTest, RebuildTakesAMissingStoreAsEmpty) {
  // There is no GAMES.BIN; the store counts as empty, so the kept description is empty and an
  // empty store is created.
  board.WriteFile(BoardDir::kFileDb, "GAMES.DAT", RecordPointingAt("A.ZIP", 1, 4).bytes());
  ASSERT_TRUE(KeepAll().ok());
  EXPECT_EQ(ReadBytes(Live(".BIN")), "");
  EXPECT_EQ(ReadLive()[0].record.Int(L::kDescLength), 0);
}

TEST_F(FileDatabaseTest, RebuildDropsTheBytesOfACutLastRecord) {
  // Two whole records and 36 bytes of a third; the rebuild keeps only the two.
  board.WriteFile(BoardDir::kFileDb, "GAMES.DAT",
                  RecordFileBytes(std::vector<FileRecord>(2, RecordPointingAt("A.ZIP", 0, 0))) +
                      std::string(36, 'x'));
  ASSERT_TRUE(KeepAll().ok());
  EXPECT_EQ(ReadBytes(Live(".DAT")).size(), 2 * FileRecord::kSize);
}

TEST_F(FileDatabaseTest, UnchangedDatabaseIsNotWrittenBack) {
  board.WriteFileDatabase(
      "GAMES", {{MakeFileRecord("A.ZIP"), "aaa\r\n"}, {MakeFileRecord("B.ZIP"), "bb\r\n"}});
  // Inode numbers tell an untouched file from one renamed into place.
  struct stat before_dat {
  }, before_bin{}, after_dat{}, after_bin{};
  ASSERT_EQ(stat(Live(".DAT").c_str(), &before_dat), 0);
  ASSERT_EQ(stat(Live(".BIN").c_str(), &before_bin), 0);
  ASSERT_TRUE(KeepAll().ok());
  ASSERT_EQ(stat(Live(".DAT").c_str(), &after_dat), 0);
  ASSERT_EQ(stat(Live(".BIN").c_str(), &after_bin), 0);
  // A replacement would have renamed a new file into place.
  EXPECT_EQ(after_dat.st_ino, before_dat.st_ino);
  EXPECT_EQ(after_bin.st_ino, before_bin.st_ino);
  ExpectNoLeftovers();
}

TEST_F(FileDatabaseTest, FailedRebuildLeavesTheLiveFilesAlone) {
  // Packing moves the description, so the rebuild has something to write.
  WriteLive({RecordPointingAt("A.ZIP", 3, 5)}, "xxaaa\r\n");
  std::string records = ReadBytes(Live(".DAT"));
  // Failing every write to a file named GAMES.BIN stops the rebuild with the denial's code, and
  // the live pair keeps its old bytes.
  env.Fail(Op::kWrite, "GAMES.BIN", FaultEnv::Denied());
  EXPECT_EQ(KeepAll().code(), EACCES);
  EXPECT_EQ(ReadBytes(Live(".DAT")), records);
  EXPECT_EQ(ReadBytes(Live(".BIN")), "xxaaa\r\n");
}

TEST_F(FileDatabaseTest, RebuildWritesOnlyFromTheFirstDifference) {
  // In "packed" nothing needs moving; in "second moves" the byte X leaves a gap at 3; in "store
  // tail" ZZ follows the last description; in "cut record" the record file ends in three stray
  // bytes.
  struct Case {
    const char* name;
    std::vector<FileRecord> records;
    std::string store;
    bool writes;
  } cases[] = {
      {"packed", {RecordPointingAt("A.ZIP", 1, 2), RecordPointingAt("B.ZIP", 3, 2)}, "aabb", false},
      {"second moves",
       {RecordPointingAt("A.ZIP", 1, 2), RecordPointingAt("B.ZIP", 4, 2),
        RecordPointingAt("C.ZIP", 6, 1)},
       "aaXbbc",
       true},
      {"store tail", {RecordPointingAt("A.ZIP", 1, 2)}, "aaZZ", true},
      {"cut record", {RecordPointingAt("A.ZIP", 1, 2)}, "aa", true},
  };
  for (const Case& c : cases) {
    WriteLive(c.records, c.store);
    if (std::string(c.name) == "cut record") {
      board.WriteFile(BoardDir::kFileDb, "GAMES.DAT", RecordFileBytes(c.records) + "cut");
    }
    env.ClearFailures();
    // A rebuild that writes nothing opens nothing in the work directory.
    if (!c.writes) env.Fail(Op::kOpenFile, "TEMP", FaultEnv::Denied());
    ASSERT_TRUE(KeepAll().ok()) << c.name;
    std::vector<FileEntry> kept = ReadLive();
    ASSERT_EQ(kept.size(), c.records.size()) << c.name;
    // Whatever was rewritten, each offset is 1 plus the lengths before it and the store holds
    // exactly their sum.
    int32_t position = 1;
    for (const FileEntry& entry : kept) {
      EXPECT_EQ(entry.record.Int(L::kDescOffset), position) << c.name;
      position += entry.record.Int(L::kDescLength);
    }
    EXPECT_EQ(static_cast<int32_t>(ReadBytes(Live(".BIN")).size()), position - 1) << c.name;
    // The record file holds whole records only.
    EXPECT_EQ(ReadBytes(Live(".DAT")).size() % FileRecord::kSize, 0u) << c.name;
    ExpectNoLeftovers();
  }
}

TEST_F(FileDatabaseTest, AppendGoesAfterTheLastByteAndTheLastWholeRecord) {
  // Two records and the first 100 bytes of a third one.
  std::string records =
      RecordFileBytes(std::vector<FileRecord>(2, RecordPointingAt("OLD.ZIP", 1, 1000)));
  // 100 bytes of a third record follow the two.
  board.WriteFile(BoardDir::kFileDb, "GAMES.DAT", records + std::string(100, 'x'));
  board.WriteFile(BoardDir::kFileDb, "GAMES.BIN", std::string(1000, 'd'));
  {
    DatabaseAppend append(database);
    ASSERT_TRUE(append.Start().ok());
    int64_t count = -1;
    ASSERT_TRUE(append.LiveRecordCount(&count).ok());
    // Only whole records count.
    EXPECT_EQ(count, 2);
    FileRecord first = MakeFileRecord("NEW.ZIP");
    ASSERT_TRUE(append.Append(first, "new\r\n").ok());
    // The store's 1000 bytes end at position 1000, so the first description starts at 1001 and the
    // second at 1001 plus 5.
    EXPECT_EQ(first.Int(L::kDescOffset), 1001);
    EXPECT_EQ(first.Int(L::kDescLength), 5);
    FileRecord second = MakeFileRecord("EMPTY.ZIP");
    ASSERT_TRUE(append.Append(second, "").ok());
    EXPECT_EQ(second.Int(L::kDescOffset), 1006);
    ASSERT_TRUE(append.Finish().ok());
  }
  EXPECT_EQ(ReadBytes(Live(".DAT")).substr(0, records.size()), records);
  std::vector<FileEntry> entries = ReadLive();
  ASSERT_EQ(entries.size(), 4u);
  // The partial record's bytes are gone: four whole records and nothing more.
  EXPECT_EQ(ReadBytes(Live(".DAT")).size(), 4 * FileRecord::kSize);
  EXPECT_EQ(entries[2].record.Text(L::kFileName), "NEW.ZIP");
  EXPECT_EQ(entries[2].description, "new\r\n");
  EXPECT_EQ(entries[3].record.Text(L::kFileName), "EMPTY.ZIP");
  // The empty description adds nothing to the store: 1000 plus 5.
  EXPECT_EQ(ReadBytes(Live(".BIN")).size(), 1005u);
  ExpectNoLeftovers();
}

TEST_F(FileDatabaseTest, AppendingNothingLeavesTheDatabaseAsItIs) {
  // One record and 100 stray bytes, with no store.
  std::string records = RecordPointingAt("OLD.ZIP", 0, 0).bytes() + std::string(100, 'x');
  board.WriteFile(BoardDir::kFileDb, "GAMES.DAT", records);
  {
    DatabaseAppend append(database);
    ASSERT_TRUE(append.Start().ok());
    ASSERT_TRUE(append.Finish().ok());
  }
  EXPECT_EQ(ReadBytes(Live(".DAT")), records);  // the cut record is not cut off
  EXPECT_EQ(ReadBytes(Live(".BIN")), "");       // the missing store is created empty
  ExpectNoLeftovers();
}

TEST_F(FileDatabaseTest, AppendToAMissingDatabaseStartsAtPositionOne) {
  {
    DatabaseAppend append(database);
    ASSERT_TRUE(append.Start().ok());
    int64_t count = -1;
    ASSERT_TRUE(append.LiveRecordCount(&count).ok());
    // A missing database has no records, and its first description starts at 1.
    EXPECT_EQ(count, 0);
    FileRecord record = MakeFileRecord("A.ZIP");
    ASSERT_TRUE(append.Append(record, "a\r\n").ok());
    EXPECT_EQ(record.Int(L::kDescOffset), 1);
    ASSERT_TRUE(append.Finish().ok());
  }
  ASSERT_EQ(ReadLive().size(), 1u);
  EXPECT_EQ(ReadLive()[0].description, "a\r\n");
}

// Either file of the pair held by another program holds the database; a file the probe
// cannot open for another reason is a failure, not a lock.
TEST_F(FileDatabaseTest, ProbeTellsAHeldFileFromAFailure) {
  for (const char* held_file : {".DAT", ".BIN"}) {
    board.WriteFileDatabase("GAMES", {{MakeFileRecord("A.ZIP"), "a\r\n"}});
    // The probe passes while no other handle is open on the files.
    EXPECT_TRUE(database.ProbeForScan().ok());
    std::unique_ptr<File> held;
    ASSERT_TRUE(Env::Default()
                    .OpenFile(Live(held_file), Access::kRead, Share::kDenyNone,
                              Disposition::kOpenExisting, &held)
                    .ok());
    // A handle of the test's own, though it shares everything, is enough to make the probe report
    // the file as held.
    EXPECT_TRUE(database.ProbeForScan().sharing_violation()) << held_file;
  }
  // A denied open is a failure but no sharing violation.
  env.Fail(Op::kOpenFile, "GAMES.BIN", FaultEnv::Denied());
  Status probed = database.ProbeForScan();
  EXPECT_FALSE(probed.ok());
  EXPECT_FALSE(probed.sharing_violation());
}

TEST_F(FileDatabaseTest, EmptyingTruncatesOrCreatesBothFiles) {
  // Two whole records and seven stray bytes: removed counts only the two.
  board.WriteFile(BoardDir::kFileDb, "GAMES.DAT", std::string(582 * 2 + 7, 'r'));
  int64_t removed = -1;
  EXPECT_TRUE(database.Empty(&removed).ok());
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(ReadBytes(Live(".DAT")), "");
  EXPECT_EQ(ReadBytes(Live(".BIN")), "");
}

// A store the board holds keeps the record file whole too: both or neither.
TEST_F(FileDatabaseTest, EmptyingTouchesNeitherFileWhileOneIsHeld) {
  for (const char* held_file : {".DAT", ".BIN"}) {
    board.WriteFileDatabase("GAMES", {{MakeFileRecord("A.ZIP"), "a\r\n"}});
    std::string records = ReadBytes(Live(".DAT"));
    std::unique_ptr<File> held;
    ASSERT_TRUE(Env::Default()
                    .OpenFile(Live(held_file), Access::kRead, Share::kDenyNone,
                              Disposition::kOpenExisting, &held)
                    .ok());
    int64_t removed = 0;
    EXPECT_TRUE(database.Empty(&removed).sharing_violation()) << held_file;
    // A refusal leaves removed at -1 and both files as they were.
    EXPECT_EQ(removed, -1);
    EXPECT_EQ(ReadBytes(Live(".DAT")), records) << held_file;
    EXPECT_EQ(ReadBytes(Live(".BIN")), "a\r\n") << held_file;
  }
}

// The move back across a failure or a crash between the two replacements.
class MoveBackTest : public FileDatabaseTest {
 protected:
  void SetUp() override {
    // Two records, A.ZIP with "aaa\r\n" and B.ZIP with "bb\r\n"; the old bytes are kept for
    // comparison.
    board.WriteFileDatabase(
        "GAMES", {{MakeFileRecord("A.ZIP"), "aaa\r\n"}, {MakeFileRecord("B.ZIP"), "bb\r\n"}});
    old_records = ReadBytes(Live(".DAT"));
    old_store = ReadBytes(Live(".BIN"));
  }
  // Rebuilds keeping only B.ZIP; both live files change.
  Status DropFirst() {
    DatabaseRebuild rebuild(database);
    ThrowIfFailed(rebuild.Start());
    FileRecord record;
    std::string description;
    ThrowIfFailed(rebuild.ReadRecord(2, &record));
    ThrowIfFailed(rebuild.ReadDescription(record, &description));
    ThrowIfFailed(rebuild.Keep(record, description));
    return rebuild.Finish();
  }
  void ExpectNewPair() const {
    std::vector<FileEntry> entries = ReadLive();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].record.Text(L::kFileName), "B.ZIP");
    EXPECT_EQ(ReadBytes(Live(".BIN")), "bb\r\n");
  }
  void ExpectOldPair() const {
    EXPECT_EQ(ReadBytes(Live(".DAT")), old_records);
    EXPECT_EQ(ReadBytes(Live(".BIN")), old_store);
  }

  std::string old_records;
  std::string old_store;
};

TEST_F(MoveBackTest, FailedSwapLeavesTheOldPair) {
  // With the store's replacement failing, neither live file changes and no marker is left.
  env.Fail(Op::kReplaceFiles, "GAMES.BIN", FaultEnv::Denied());
  EXPECT_FALSE(DropFirst().ok());
  ExpectOldPair();
  EXPECT_FALSE(Exists(Work(".MOV")));
  env.ClearFailures();
  // The probe then finds nothing to move back.
  EXPECT_TRUE(database.ProbeForScan().ok());
  ExpectOldPair();
}

TEST_F(MoveBackTest, TornSwapIsCompletedByTheNextProbe) {
  env.Fail(Op::kReplaceFiles, "GAMES.DAT", FaultEnv::Denied());
  // The swap is left half done: the new store is live while the record file's replacement fails,
  // and the marker stays.
  env.TearFailedSwaps(true);
  EXPECT_FALSE(DropFirst().ok());
  EXPECT_EQ(ReadBytes(Live(".BIN")), "bb\r\n");
  EXPECT_TRUE(Exists(Work(".MOV")));
  // While the record file cannot be replaced, the database stays out of every scan.
  EXPECT_FALSE(database.ProbeForScan().ok());
  EXPECT_FALSE(database.ClearWorkCopies().ok());
  int64_t removed = 0;
  EXPECT_FALSE(database.Empty(&removed).ok());
  // The refused Empty leaves removed at -1.
  EXPECT_EQ(removed, -1);
  EXPECT_TRUE(Exists(Work(".DAT")));
  env.ClearFailures();
  // Once the replacement works, the probe finishes the move and removes every work file.
  EXPECT_TRUE(database.ProbeForScan().ok());
  ExpectNewPair();
  ExpectNoLeftovers();
}

TEST_F(MoveBackTest, CrashAfterTheMarkerIsCompletedByTheNextProbe) {
  // Only a marker ending with its END line is acted on; a cut or empty one is taken as a run that
  // stopped before touching a live file, and the marker is removed either way.
  struct Case {
    const char* marker;
    bool completed;
  } cases[] = {
      {"GAMES.BIN\r\nGAMES.DAT\r\nEND\r\n", true},
      {"GAMES.BIN\r\nGAMES.DAT\r\nEN", false},  // cut short: no live file was touched yet
      {"", false},
  };
  for (const Case& c : cases) {
    SetUp();
    {
      env.Fail(Op::kWrite, "GAMES.MOV", FaultEnv::Denied());  // stops the move before it starts
      EXPECT_FALSE(DropFirst().ok());
      env.ClearFailures();
    }
    // What a run that died after writing the marker leaves behind.
    board.WriteFile(BoardDir::kTemp, "GAMES.MOV", c.marker);
    // The work copies the failed rebuild left are what the marker refers to.
    ASSERT_TRUE(Exists(Work(".DAT")));
    EXPECT_TRUE(database.ProbeForScan().ok());
    if (c.completed) {
      ExpectNewPair();
    } else {
      ExpectOldPair();
    }
    EXPECT_FALSE(Exists(Work(".MOV")));
  }
}

// Each case leaves a marker the program wouldn't write or one in a state it rejects: another
// database's name or a path, extra or repeated lines, a mode others can write, a failed open, or a
// work copy with a second name. The probe refuses with a status whose untrusted() is true and
// whose message tells the user to remove GAMES.MOV, and Empty and ClearWorkCopies refuse too,
// leaving every file as it was.
TEST_F(MoveBackTest, MarkerNotAsTheProgramWritesItLeavesTheDatabaseAlone) {
  // What another local user could leave in a shared TempPath, beside work copies.
  struct Case {
    const char* name;
    const char* marker;
    mode_t mode;
    std::function<void(FaultEnv&)> more;
  } cases[] = {
      {"another database's file", "OTHER.DAT\r\nEND\r\n", 0600, nullptr},
      {"a path", "..\\..\\GAMES.DAT\r\nEND\r\n", 0600, nullptr},
      {"a spool elsewhere", "GAMES.DAT\r\nHATCH ..\\..\\etc\\victim\r\nEND\r\n", 0600, nullptr},
      {"lines after the end", "GAMES.DAT\r\nEND\r\nGAMES.BIN\r\n", 0600, nullptr},
      {"a line twice", "GAMES.DAT\r\nGAMES.DAT\r\nEND\r\n", 0600, nullptr},
      {"writable by others", "GAMES.BIN\r\nGAMES.DAT\r\nEND\r\n", 0666, nullptr},
      {"unreadable", "GAMES.BIN\r\nGAMES.DAT\r\nEND\r\n", 0600,
       [](FaultEnv& env) { env.Fail(Op::kOpenFile, "GAMES.MOV", FaultEnv::Denied()); }},
      {"a work copy with a second name", "GAMES.BIN\r\nGAMES.DAT\r\nEND\r\n", 0600,
       [this](FaultEnv&) {
         // A hard link gives the work record file a second name in the home directory.
         std::filesystem::create_hard_link(Work(".DAT"), board.Path(BoardDir::kHome, "LINK"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    if (c.mode != 0600) continue;  // a Windows volume's rights are its access lists
#endif
    SetUp();
    env.Fail(Op::kWrite, "GAMES.MOV", FaultEnv::Denied());  // leaves the work copies only
    EXPECT_FALSE(DropFirst().ok());
    env.ClearFailures();
    board.WriteFile(BoardDir::kTemp, "GAMES.MOV", c.marker);
    // Sets the marker's mode for the case.
    ASSERT_EQ(chmod(Work(".MOV").c_str(), c.mode), 0);
    if (c.more) c.more(env);
    Status s = database.ProbeForScan();
    EXPECT_TRUE(s.untrusted()) << s.message();
    EXPECT_EQ(s.message().rfind("Remove ", 0), 0u) << s.message();
    EXPECT_NE(s.message().find("GAMES.MOV to let the database be updated: "), std::string::npos);
    int64_t removed = 0;
    EXPECT_TRUE(database.Empty(&removed).untrusted());
    EXPECT_FALSE(database.ClearWorkCopies().ok());
    ExpectOldPair();
    EXPECT_TRUE(Exists(Work(".MOV")));
    env.ClearFailures();
    // The marker and the link are removed, so the next case starts without them.
    std::filesystem::remove(Work(".MOV"));
    std::filesystem::remove(board.Path(BoardDir::kHome, "LINK"));
  }
}

}  // namespace
}  // namespace marlwick
