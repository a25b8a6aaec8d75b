/*
 * Tests WalkDatabases, which goes through the database groups and, within each file group, through
 * the databases whose code matches the group's, calling process_database for each selected
 * database, after_database for every database record of a file group and after_group for every
 * group. The fixture's hooks write these calls into trace: database names for the first, "d" and
 * "G" with the group's number and count for the others. The tests also cover stopping, CD-ROM
 * databases, cut and missing configuration files, and path normalising.
 */
#include "board/database_walk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "board/record_layout.h"
#include "board_fixture.h"
#include "common/trap.h"

namespace marlwick {
namespace {

using testing_support::BoardDir;
using testing_support::MakeDatabase;
using testing_support::MakeGroup;

class DatabaseWalkTest : public BoardFixture {
 protected:
  // Group 2 is not a file group, groups 1 and 4 share the code A.
  void WriteMixedBoard() {
    // Codes match regardless of case: lowercase f with c selects CHARLIE, and F with A selects
    // alpha and, when CD-ROMs are scanned, DISC, the database given the extra 1; LOST's Z matches
    // no group.
    board.WriteGroups(
        {MakeGroup("F", "A"), MakeGroup("M", "B"), MakeGroup("f", "c"), MakeGroup("F", "A")});
    board.WriteDatabases({MakeDatabase("alpha", "C:\\FILES\\\\", "a"),
                          MakeDatabase("BRAVO", "", "B"), MakeDatabase("DISC", "", "A", 1),
                          MakeDatabase("CHARLIE", "", "C"), MakeDatabase("LOST", "", "Z")});
  }

  // Walks with hooks that write what they see into `trace`.
  bool Walk() {
    DatabaseWalkHooks hooks;
    hooks.process_database = [&](DatabaseRecord& database, const WalkPosition& at) {
      trace.push_back(database.Text(DatabaseRecordLayout::kName));
      positions.push_back(std::to_string(at.database_number) + " of " +
                          std::to_string(at.database_count));
      paths.push_back(database.Text(DatabaseRecordLayout::kPath));
      // Setting StopRequested from inside the hook shows where a stop takes effect.
      if (stop_at == database.Text(DatabaseRecordLayout::kName)) context.StopRequested = 1;
    };
    hooks.after_database = [&](const WalkPosition& at) {
      trace.push_back("d" + std::to_string(at.group_number) + "/" + std::to_string(at.group_count));
    };
    hooks.after_group = [&](const WalkPosition& at) {
      trace.push_back("G" + std::to_string(at.group_number) + "/" + std::to_string(at.group_count));
    };
    bool walked = false;
    // walked reports whether there was anything to walk; the returned status goes to last.
    last = WalkDatabases(context, hooks, &walked);
    return walked;
  }

  Status last;  // what the last walk returned

  std::vector<std::string> trace;
  std::vector<std::string> paths;
  std::vector<std::string> positions;  // "n of N" of each processed database
  std::string stop_at;
};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::string> Repeat(const std::string& item, int times) {
  return std::vector<std::string>(static_cast<size_t>(times), item);
}

TEST_F(DatabaseWalkTest, SelectsFileGroupsByCodeInOrder) {
  WriteMixedBoard();
  ASSERT_TRUE(Walk());
  // Each file group walks all five databases; the database scan's divisor counts M too.
  EXPECT_EQ(trace, Concat({{"alpha", "d1/4"},
                           Repeat("d1/4", 4),
                           {"G1/4", "G2/4", "d3/4", "d3/4", "d3/4", "CHARLIE"},
                           Repeat("d3/4", 2),
                           {"G3/4", "alpha"},
                           Repeat("d4/4", 5),
                           {"G4/4"}}));
  // The stored path's trailing separators are gone by the time the hook sees it.
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\FILES", "", "C:\\FILES"}));
  // A database in two file groups counts twice, as it is processed twice.
  EXPECT_EQ(positions, (std::vector<std::string>{"1 of 3", "2 of 3", "3 of 3"}));
}

TEST_F(DatabaseWalkTest, CdRomDatabasesOnlyWhenAskedFor) {
  WriteMixedBoard();
  context.options.ScanCDROMs = true;
  ASSERT_TRUE(Walk());
  std::vector<std::string> processed;
  for (const std::string& item : trace) {
    // Skips the hook markers by their first letter; DISC starts with a capital D and is kept.
    if (item[0] != 'd' && item[0] != 'G') processed.push_back(item);
  }
  EXPECT_EQ(processed, (std::vector<std::string>{"alpha", "DISC", "CHARLIE", "alpha", "DISC"}));
  // DISC now counts in both A groups, so three databases become five.
  EXPECT_EQ(positions.back(), "5 of 5");
}

TEST_F(DatabaseWalkTest, StopTakesEffectBetweenDatabases) {
  WriteMixedBoard();
  context.options.ScanCDROMs = true;
  stop_at = "alpha";
  // Group 1's after_database and after_group still run, and nothing after them.
  ASSERT_TRUE(Walk());
  // The started database finishes with its hooks; the next record is never read.
  EXPECT_EQ(trace, (std::vector<std::string>{"alpha", "d1/4", "G1/4"}));
}

TEST_F(DatabaseWalkTest, StopBeforeTheWalkWalksNothing) {
  WriteMixedBoard();
  context.StopRequested = 1;
  // An early stop still counts as walked, with no hook called.
  EXPECT_TRUE(Walk());
  EXPECT_TRUE(trace.empty());
}

TEST_F(DatabaseWalkTest, CountsWholeGroupRecordsOnly) {
  board.WriteFile(BoardDir::kHome, kDbGroupFileName,
                  MakeGroup("X", "A").bytes() + MakeGroup("X", "B").bytes() + std::string(44, 'F'));
  board.WriteDatabases({});
  ASSERT_TRUE(Walk());
  EXPECT_EQ(trace, (std::vector<std::string>{"G1/2", "G2/2"}));
}

TEST_F(DatabaseWalkTest, MissingOrEmptyConfigurationWalksNothing) {
  board.WriteGroups({MakeGroup("F", "A")});
  // Without a database file the walk reports nothing walked; an empty one still walks each group,
  // finding no database.
  EXPECT_FALSE(Walk());
  board.WriteDatabases({});
  EXPECT_TRUE(Walk());
  EXPECT_EQ(trace, (std::vector<std::string>{"G1/1"}));
  trace.clear();
  board.WriteGroups({});
  EXPECT_TRUE(Walk());
  EXPECT_TRUE(trace.empty());
}

TEST_F(DatabaseWalkTest, UnreadableConfigurationFailsTheCaller) {
  WriteMixedBoard();
  env.Fail(testing_support::Op::kRead, kDatabaseFileName, testing_support::FaultEnv::Denied());
  EXPECT_FALSE(Walk());
  // The denied read's error code reaches the caller through the returned status.
  EXPECT_EQ(last.code(), EACCES);
  EXPECT_TRUE(trace.empty());
}

TEST(NormalizeDatabasePathTest, RemovesTrailingSeparatorsButKeepsRoots) {
  struct Case {
    const char* stored;
    const char* used;
  } cases[] = {
      {"C:\\FILES\\\\", "C:\\FILES"},
      {" C:\\FILES \\ ", "C:\\FILES"},
      {"C:\\", "C:\\"},
      {"C:\\\\", "C:\\"},
      {"/srv/files/", "/srv/files"},
      {"/", "/"},
      {"  ", ""},
      {"FILES\\UTILS", "FILES\\UTILS"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeDatabasePath(c.stored), c.used) << c.stored;
}

}  // namespace
}  // namespace marlwick
