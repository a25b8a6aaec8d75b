/*
 * Tests that a run keeps every record it removes in a removal journal in the home directory, that
 * `--removed` lists those removals and `--restore` puts them back, and how the journal is pruned
 * and guarded. The fixture builds three databases: UPLOADS holds kept, missing, offline and
 * nameless records, GONE's directory does not exist, and GAMES's directory exists but is empty.
 * UPLOADS and GONE are copied into before_ before any run, so later checks can compare against
 * them byte for byte. Outstanding reads the journal back through OutstandingRemovals, and Before
 * looks up an entry in that copy.
 */
#include "board/removal_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/text.h"
#include "shell/start_arguments.h"
#include "shell/sync_fixture.h"
#include "support/fixed_clock.h"

namespace marlwick::testing_support {
namespace {

using F = FileRecordLayout;

// A record's bytes but for where its description lies.
std::string WithoutDescOffset(FileRecord record) {
  // Zeroing the description offset lets a restored record compare equal to its original, since the
  // restore writes its description at a new place in the store.
  record.SetInt(F::kDescOffset, 0);
  return record.bytes();
}

class RemovalJournalTest : public SyncTest {
 protected:
  RemovalJournalTest() {
    board_.WriteGroups({MakeGroup("F", "A")});
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                           MakeDatabase("GONE", board_.BoardPath("FILES\\GONE"), "A"),
                           MakeDatabase("GAMES", board_.BoardPath("FILES\\GAMES"), "A")});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    board_.WriteSeqNum(41);
    // Only KEPT.ZIP exists on disk, so MISSING.ZIP is removed because its file is gone, while the
    // offline and nameless records are removed for their own reasons.
    WriteBytes(board_.RootPath("FILES/UPLOADS/KEPT.ZIP"), "12345");
    FileRecord offline = MakeFileRecord("OFFLINE.ZIP", "Offline file");
    offline.SetInt(F::kOffline, 1);
    board_.WriteFileDatabase("UPLOADS", {{MakeFileRecord("KEPT.ZIP", "Kept"), "kept text"},
                                         {MakeFileRecord("MISSING.ZIP", "Gone file"), "old\r\n"},
                                         {offline, "off"},
                                         {MakeFileRecord("", "No name"), "nameless"}});
    board_.WriteFileDatabase(
        "GONE", {{MakeFileRecord("X.ZIP", "x"), "x text"}, {MakeFileRecord("Y.ZIP", "y"), ""}});
    // The directory exists but holds nothing, so GAMES shows the case of a directory that is
    // present and empty.
    std::filesystem::create_directories(board_.RootPath("FILES/GAMES"));
    board_.WriteFileDatabase("GAMES", {});
    // The copy is taken before any run, so Before always returns the records as the board first
    // held them. GAMES is not copied.
    before_["UPLOADS"] = Database("UPLOADS");
    before_["GONE"] = Database("GONE");
  }

  std::vector<JournalRemoval> Outstanding() {
    JournalContent content;
    // EXPECT rather than ASSERT because an ASSERT cannot be used in a function that returns a
    // value. A failed read marks the test failed and the helper goes on.
    EXPECT_TRUE(ReadJournal(Env::Default(), Home(kJournalName), &content).ok());
    return OutstandingRemovals(content);
  }

  // The entry of `database` as it stood before the run, by its short description.
  const FileEntry& Before(const std::string& database, const std::string& short_desc) {
    // The first entry whose trimmed short description matches is returned. If none matches, the
    // throw is caught by gtest and reported as a failure of the current test.
    for (const FileEntry& entry : before_[database]) {
      if (Trim(entry.record.Text(F::kShortDesc)) == short_desc) return entry;
    }
    throw std::runtime_error("no entry " + short_desc);
  }

  std::map<std::string, std::vector<FileEntry>> before_;
};

TEST_F(RemovalJournalTest, EveryReasonIsKeptListedAndPutBackByteForByte) {
  // /DO lets the offline record be removed as well, so all four removal reasons appear in one run.
  ASSERT_EQ(Run("/Q /DO"), ExitStatus::kDone);
  struct Case {
    const char* database;
    const char* short_desc;
    RemovalReason reason;
  } cases[] = {
      {"UPLOADS", "Gone file", RemovalReason::kFileGone},
      {"UPLOADS", "Offline file", RemovalReason::kOfflineDeleted},
      {"UPLOADS", "No name", RemovalReason::kNoFileName},
      {"GONE", "x", RemovalReason::kDirectoryGone},
      {"GONE", "y", RemovalReason::kDirectoryGone},
  };
  std::vector<JournalRemoval> kept = Outstanding();
  // Exactly five removals are kept. The KEPT.ZIP record has no entry because its file is present.
  ASSERT_EQ(kept.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.short_desc);
    const FileEntry& before = Before(c.database, c.short_desc);
    auto found = std::find_if(kept.begin(), kept.end(), [&](const JournalRemoval& removal) {
      return Trim(removal.record.Text(F::kShortDesc)) == c.short_desc;
    });
    ASSERT_NE(found, kept.end());
    EXPECT_EQ(found->reason, c.reason);
    EXPECT_EQ(found->database, c.database);
    EXPECT_EQ(found->time, 1172757909);  // the fixed clock's local seconds
    // The journal holds the record exactly as it was, description offset included. A restore
    // therefore has to place the record anew rather than rely on that offset.
    EXPECT_EQ(found->record.bytes(), before.record.bytes());
    EXPECT_EQ(found->description, before.description);
  }

  // The lower-case name still selects UPLOADS, and GONE's removals stay out of the listing (see
  // the find for "GONE" below).
  ASSERT_EQ(Start({"--removed", "uploads"}), ExitStatus::kDone);
  std::string listing = output_.str();
  // rfind at position 0 checks that the column header is the very first line of the output.
  EXPECT_EQ(listing.rfind("Removed           Database  File          Reason", 0), 0u) << listing;
  EXPECT_NE(listing.find("2007-03-01 14:05  UPLOADS   MISSING.ZIP   file gone               "
                         "Gone file\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("offline record deleted  Offline file"), std::string::npos);
  EXPECT_EQ(listing.find("GONE"), std::string::npos);

  // Put back: each record as it stood, but for where its description now lies.
  for (const char* database : {"UPLOADS", "GONE"}) {
    // Each database is restored in turn. After the UPLOADS restore, GONE's entries are still
    // outstanding until its own restore.
    ASSERT_EQ(Start({"--restore", database}), ExitStatus::kDone) << errors_.str();
    for (const Case& c : cases) {
      if (std::string(c.database) != database) continue;
      SCOPED_TRACE(c.short_desc);
      const FileEntry& before = Before(c.database, c.short_desc);
      std::vector<FileEntry> now = Database(database);
      auto back = std::find_if(now.begin(), now.end(), [&](const FileEntry& entry) {
        // Records are matched by all their bytes except the description offset. The description is
        // then checked separately against the copy.
        return WithoutDescOffset(entry.record) == WithoutDescOffset(before.record);
      });
      ASSERT_NE(back, now.end());
      EXPECT_EQ(back->description, before.description);
    }
  }
  // Once both databases are restored, nothing is left waiting in the journal.
  EXPECT_TRUE(Outstanding().empty());
  std::string log = RunLogEntries();
  EXPECT_NE(log.find("Removed:  MISSING.ZIP"), std::string::npos) << log;  // not started afresh
  // Restored records are written to the run log as additions, with their database and short
  // description, after the earlier removal lines.
  EXPECT_NE(log.find("Added..:  MISSING.ZIP   UPLOADS  - Gone file"), std::string::npos) << log;
  EXPECT_NE(log.find("Added..:  X.ZIP         GONE     - x"), std::string::npos) << log;
}

TEST_F(RemovalJournalTest, RestoreSkipsAKeyTheDatabaseHoldsAgainAndLeavesTheRestAlone) {
  // Without /DO the offline record stays, so UPLOADS loses two records here and GONE loses its
  // two.
  ASSERT_EQ(Run("/Q"), ExitStatus::kDone);
  // The statistics and sequence files are captured so the test can show that a restore changes
  // neither of them.
  std::string statistics = ReadBytes(Data("STATKELB.DAT"));
  std::string sequence = ReadBytes(Data("DBSEQ.DAT"));
  // The sysop added MISSING.ZIP again by hand.
  std::vector<FileEntry> uploads = Database("UPLOADS");
  uploads.push_back({MakeFileRecord("MISSING.ZIP", "New upload"), "new"});
  board_.WriteFileDatabase("UPLOADS", uploads);
  ASSERT_EQ(Start({"--restore", "UPLOADS"}), ExitStatus::kDone) << errors_.str();
  // The journal's MISSING.ZIP is skipped because the database already holds that key again. Only
  // "No name" is put back.
  EXPECT_EQ(output_.str(), "Restored 1 record to UPLOADS; 1 is in the database already.\n");
  std::vector<FileEntry> now = Database("UPLOADS");
  EXPECT_EQ(std::count_if(now.begin(), now.end(),
                          [](const FileEntry& e) { return FileKeyOf(e.record) == "MISSING.ZIP"; }),
            1);
  // The restored record is appended after the existing ones, including the sysop's new
  // MISSING.ZIP.
  EXPECT_EQ(Trim(now.back().record.Text(F::kShortDesc)), "No name");
  EXPECT_EQ(ReadBytes(Data("STATKELB.DAT")), statistics);
  EXPECT_EQ(ReadBytes(Data("DBSEQ.DAT")), sequence);
  ASSERT_EQ(Outstanding().size(), 3u);  // MISSING.ZIP waits; GONE's two were not asked for

  // --since leaves out what was removed before it.
  ASSERT_EQ(Start({"--restore", "GONE", "--since", "2007-03-02"}), ExitStatus::kDone);
  EXPECT_EQ(output_.str(), "Restored 0 records to GONE.\n");
  // Both the separate and the "=" form of --since are accepted. A time equal to the removal minute
  // includes that removal.
  ASSERT_EQ(Start({"--restore", "GONE", "--since=2007-03-01T14:05"}), ExitStatus::kDone);
  EXPECT_EQ(output_.str(), "Restored 2 records to GONE.\n");
  // GONE's directory is still absent, so the restore succeeds but warns that the files are still
  // missing.
  EXPECT_NE(errors_.str().find("still missing"), std::string::npos) << errors_.str();

  // Each malformed or unsupported request must fail and name its problem on the error stream.
  for (const auto& [arguments, message] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--restore"}, "--restore needs the database"},
           {{"--restore", "GONE", "--since", "2007-02-30"}, "is no date"},
           {{"--restore", "NOSUCH"}, "DATABASE.CFG names no database NOSUCH"},
           {{"--restore", "UPLOADS", "--dry-run"}, "cannot be previewed"}}) {
    EXPECT_NE(Start(arguments), ExitStatus::kDone) << message;
    EXPECT_NE(errors_.str().find(message), std::string::npos) << errors_.str();
  }
}

TEST_F(RemovalJournalTest, RemovalsOlderThanTheKeepTimeAndTornEntriesAreDropped) {
  ASSERT_EQ(Run("/Q"), ExitStatus::kDone);
  // Four removals are outstanding: two from UPLOADS and two from GONE.
  ASSERT_EQ(Outstanding().size(), 4u);
  // A run killed in the middle of an entry.
  std::string journal = ReadBytes(Home(kJournalName));
  // Eight bytes are appended that begin an entry but do not complete it, as a run killed in
  // mid-write would leave.
  WriteBytes(Home(kJournalName), journal + std::string("\x40\x00\x00\x00torn", 8));
  // The journal is set back to owner read and write only, since a journal open to everyone makes
  // the run refuse it (see AJournalThatIsNotTheRunsOwnKeepsTheRecords).
  std::filesystem::permissions(
      Home(kJournalName), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The incomplete tail is passed over when the journal is read.
  EXPECT_EQ(Outstanding().size(), 4u);
  ScopedEnvVar keep("MARLWICK_KEEP_DAYS", "2");
  LocalTime later = March1st2007();
  later.day = 3;  // two days on: kept still
  env_.SetNow(later);
  // Two days after the removals the entries are still kept. The run rewrites the journal without
  // the torn tail, so it matches the earlier bytes exactly.
  ASSERT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_EQ(ReadBytes(Home(kJournalName)), journal);
  later.day = 4;
  env_.SetNow(later);
  // Three days on, past the two-day keep time, every entry is dropped and only the header remains.
  ASSERT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_EQ(ReadBytes(Home(kJournalName)), kJournalHeader);
}

TEST_F(RemovalJournalTest, AJournalThatIsNotTheRunsOwnKeepsTheRecords) {
  WriteBytes(Home(kJournalName), kJournalHeader);
  // A journal that any user may write is refused. The run fails before removing anything, so both
  // databases keep every record.
  std::filesystem::permissions(Home(kJournalName), std::filesystem::perms::all);
  ASSERT_EQ(Run("/Q"), ExitStatus::kRunFailed);
  EXPECT_EQ(Database("UPLOADS").size(), before_["UPLOADS"].size());
  EXPECT_EQ(Database("GONE").size(), before_["GONE"].size());
  EXPECT_EQ(ReadBytes(Home(kJournalName)), kJournalHeader);
  EXPECT_NE(ReadBytes(Home("BRDERROR.LOG")).find("Removal journal: "), std::string::npos);
}

TEST_F(RemovalJournalTest, ADatabaseThatLosesEveryRecordIsAnnounced) {
  const std::string gone =
      "database GONE lost all its 2 records (directory C:\\BBS\\FILES\\GONE missing or "
      "empty); `marlwick --restore GONE` puts them back";
  const std::string games =
      "database GAMES lost its one record (directory C:\\BBS\\FILES\\GAMES missing or "
      "empty); `marlwick --restore GAMES` puts it back";
  // GONE's directory is missing; GAMES's exists but is empty, as a share not mounted.
  board_.WriteFileDatabase("GAMES", {{MakeFileRecord("DOOM.ZIP", "Doom"), "d"}});
  // An empty command line opens the window. The scan runs on the Update click, and its
  // announcements arrive as message boxes.
  ASSERT_EQ(Run(""), ExitStatus::kWindowTakesOver);
  app_->Click(Control::cmdUpdate);
  ASSERT_EQ(view_.messages.size(), 2u);
  EXPECT_EQ(view_.messages[0], "Marlwick: Scanning Completed.");
  // The message box joins both announcements with a blank line between them, each starting with a
  // capital letter.
  EXPECT_EQ(view_.messages[1],
            "Marlwick: D" + gone.substr(1) + ".\r\n\r\nD" + games.substr(1) + ".");

  // Both databases are given back their records, so the quiet run loses them again and reports on
  // the error stream.
  board_.WriteFileDatabase("GONE", before_["GONE"]);
  board_.WriteFileDatabase("GAMES", {{MakeFileRecord("DOOM.ZIP", "Doom"), "d"}});
  ASSERT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_EQ(errors_.str(), "marlwick: " + gone + "\nmarlwick: " + games + "\n");
  // The next run has nothing more to lose.
  errors_.str("");
  ASSERT_EQ(Run("/Q"), ExitStatus::kDone);
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(RemovalJournalTest, AMovedFileKeepsItsDescriptionWithKeepDescWhenItIsTheOnlyCandidate) {
  // Counts the journal entries for DOOM.ZIP that are still outstanding.
  auto DoomKept = [this] {
    std::vector<JournalRemoval> kept = Outstanding();
    return std::count_if(kept.begin(), kept.end(), [](const JournalRemoval& removal) {
      return FileKeyOf(removal.record) == "DOOM.ZIP";
    });
  };
  struct Case {
    const char* switches;
    bool also_in_gone;  // a second removed DOOM.ZIP of the same size
    bool keeps;
  } cases[] = {{"/Q", false, false}, {"/Q /KD", false, true}, {"/Q /KD", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.switches) + (c.also_in_gone ? " two" : " one"));
    FileRecord doom = MakeFileRecord("DOOM.ZIP", "Doom, shareware episode");
    doom.SetText(F::kUploader, "Hand Written");
    // The size is set to match the four bytes written to GAMES below, so the removed record is a
    // candidate for the new file.
    doom.SetInt(F::kFileSize, 4);
    FileEntry entry{doom, "Doom, shareware episode\r\nBy hand.\r\n"};
    board_.WriteFileDatabase("UPLOADS", {entry});
    board_.WriteFileDatabase(
        "GONE", c.also_in_gone ? std::vector<FileEntry>{entry} : std::vector<FileEntry>{});
    board_.WriteFileDatabase("GAMES", {});
    // The journal is deleted so that entries from an earlier case cannot act as candidates.
    std::filesystem::remove_all(Home(kJournalName));
    WriteBytes(board_.RootPath("FILES/GAMES/DOOM.ZIP"), "doom");
    ASSERT_EQ(Run(c.switches), ExitStatus::kDone);
    std::vector<FileEntry> games = Database("GAMES");
    ASSERT_EQ(games.size(), 1u);
    if (c.keeps) {
      EXPECT_EQ(Trim(games[0].record.Text(F::kShortDesc)), "Doom, shareware episode");
      EXPECT_EQ(games[0].description, entry.description);
      EXPECT_EQ(Trim(games[0].record.Text(F::kUploader)), "Hand Written");
      EXPECT_EQ(DoomKept(), 0);  // used up
    } else {
      EXPECT_EQ(Trim(games[0].record.Text(F::kShortDesc)), "DOOM.ZIP");
      // A fresh record takes its short description from the file name and its uploader from the
      // users file.
      EXPECT_EQ(Trim(games[0].record.Text(F::kUploader)), "Sysop Sam");
      EXPECT_EQ(DoomKept(), c.also_in_gone ? 2 : 1);
    }
    std::filesystem::remove(board_.RootPath("FILES/GAMES/DOOM.ZIP"));
  }
}

}  // namespace
}  // namespace marlwick::testing_support
