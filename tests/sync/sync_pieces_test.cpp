#include <gtest/gtest.h>

#include <filesystem>

#include "board/database_walk.h"
#include "board/network_spool.h"
#include "platform/path_rules.h"
#include "support/counting_pump.h"
#include "support/temp_dir.h"
#include "sync/change_directory.h"
#include "sync/directory_listing.h"
#include "sync/new_file_record.h"
#include "sync/progress_figure.h"

namespace marlwick {
namespace {

using testing_support::CountingPump;
using testing_support::ReadBytes;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WriteBytes;

class SyncPiecesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: dir_ and drive_ come before pump_, context_ and
  // session_. So the variable is set before the context and session exist.
  SyncPiecesTest()
      : drive_("MARLWICK_DRIVE_C", dir_.path()),
        context_(Env::Default(), pump_),
        session_(context_) {
    // The trailing spaces pad the field. The first test expects C:\BBS\FILES\UTILS, which shows
    // they are dropped.
    context_.SysPaths.HomePath = "C:\\BBS  ";
    context_.SysPaths.DataPath = "C:\\DATA";
    std::filesystem::create_directories(dir_.Sub("BBS"));
    std::filesystem::create_directories(dir_.Sub("DATA"));
  }

  // It must stay declared before drive_, whose initializer reads its path.
  TempDir dir_;
  ScopedEnvVar drive_;
  // The names the listing shows, in its order.
  std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (const DirEntry* entry : session_.listing.Files()) names.push_back(entry->name);
    return names;
  }

  CountingPump pump_;
  RunContext context_;
  RunSession session_;
};

TEST_F(SyncPiecesTest, ListingHoldsOrdinaryAddressableFilesByName) {
  // Left out of the listing are the dot file, the names ending in a space or holding a tab, and
  // the subdirectory, which leaves three names.
  for (const char* name : {"b.zip", "A.ZIP", ".hidden", "trailing ", "tab\tname", "FILES.BBS"}) {
    WriteBytes(dir_.Sub(std::string("BBS/Files/Utils/") + name), "x");
  }
  std::filesystem::create_directories(dir_.Sub("BBS/Files/Utils/sub"));
  // A relative, lower-case path resolves against HomePath and comes back upper-cased with the
  // drive.
  ChangeDirectory(session_, "files\\utils");
  EXPECT_EQ(session_.progress.CurrentDirectory(), "C:\\BBS\\FILES\\UTILS");
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A.ZIP", "b.zip", "FILES.BBS"}));
}

TEST_F(SyncPiecesTest, ListingSortsByNameWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> names;  // as created
    std::vector<std::string> listed;
  } cases[] = {
      // Byte order would put every upper-case name before every lower-case one.
      {{"b.zip", "A.ZIP", "c.ZIP"}, {"A.ZIP", "b.zip", "c.ZIP"}},
      // Names that differ only in case follow their bytes.
      {{"readme.txt", "Readme.txt", "README.TXT"}, {"README.TXT", "Readme.txt", "readme.txt"}},
      // Digits, then punctuation between the cases, then letters; other bytes last.
      {{"zeta", "_first", "9.txt", "10.txt", "\xc3\xa4rger", "Alpha"},
       {"10.txt", "9.txt", "_first", "Alpha", "zeta", "\xc3\xa4rger"}},
  };
  // Each case gets its own directory, ORDER1 to ORDER3, so one case's files never show in
  // another's listing.
  int n = 0;
  for (const Case& c : cases) {
    std::string directory = "BBS/ORDER" + std::to_string(++n);
    for (const std::string& name : c.names) WriteBytes(dir_.Sub(directory + "/" + name), "x");
    ChangeDirectory(session_, "C:\\" + directory);
    EXPECT_EQ(ListedNames(), c.listed) << directory;
  }
}

TEST_F(SyncPiecesTest, ListingFindsRecordNamesAsTheFileSystemWould) {
  for (const char* name : {"readme.txt", "README.TXT", "My Holiday Photos.zip", ".hidden"}) {
    WriteBytes(dir_.Sub(std::string("BBS/D/") + name), name);
  }
  ChangeDirectory(session_, "C:\\BBS\\D");
  const DirectoryContents& contents = session_.listing.Contents(true);
  std::string alias = ShortNameAlias("My Holiday Photos.zip", 0);
  struct Case {
    const char* wanted;
    const char* found;  // "" for none
  } cases[] = {{"readme.txt", "readme.txt"},
               {"README.TXT", "README.TXT"},
               {"Readme.Txt", "README.TXT"},  // the first in byte order
               {"my holiday photos.zip", "My Holiday Photos.zip"},
               {alias.c_str(), "My Holiday Photos.zip"},
               {".HIDDEN", ".hidden"},
               {"missing.zip", ""}};
  for (const Case& c : cases) {
    // The look-up ignores case. Several matches resolve to the one first in byte order, where
    // upper case sorts before lower.
    const DirEntry* entry = contents.Find(c.wanted);
    EXPECT_EQ(entry != nullptr ? entry->name : "", c.found) << c.wanted;
  }
  // 21 is the byte length of the name, which was written as the file's content.
  EXPECT_EQ(contents.Find("My Holiday Photos.zip")->attributes.size, 21u);
}

TEST_F(SyncPiecesTest, SwitchingToAMissingDirectoryKeepsTheListingButForgetsFilesBbs) {
  context_.options.UseFilesBbs = true;
  WriteBytes(dir_.Sub("BBS/ONE/FILES.BBS"), "A.ZIP from one\r\n");
  WriteBytes(dir_.Sub("BBS/ONE/A.ZIP"), "a");
  ChangeDirectory(session_, "C:\\BBS\\ONE");
  EXPECT_EQ(session_.files_bbs.GetFilesBBSDescription(context_, "A.ZIP"), "from one");
  // Neither the current directory nor the two listed files change, but the FILES.BBS description
  // is gone.
  ChangeDirectory(session_, "C:\\BBS\\NOWHERE");
  EXPECT_EQ(session_.progress.CurrentDirectory(), "C:\\BBS\\ONE");
  EXPECT_EQ(ListedNames().size(), 2u);
  EXPECT_EQ(session_.files_bbs.GetFilesBBSDescription(context_, "A.ZIP"), "");
}

TEST_F(SyncPiecesTest, HiddenOnlyDirectoryGivesAnEmptyListing) {
  // The only file is a dot file, which the listing leaves out, so the listing is empty rather than
  // failing.
  WriteBytes(dir_.Sub("BBS/H/.only"), "x");
  ChangeDirectory(session_, "C:\\BBS\\H");
  EXPECT_TRUE(ListedNames().empty());
}

TEST_F(SyncPiecesTest, ProgressFigures) {
  struct Case {
    int64_t group, groups;
    int offset;
    int64_t percent;
  } cases[] = {{1, 3, 0, 17},   {3, 3, 0, 50}, {1, 3, 50, 67},
               {3, 3, 50, 100}, {1, 4, 0, 12}, {3, 4, 0, 38}};  // halves to even
  // The figures fit group/groups × 50 plus offset, rounded half to even. For example, 1/4 gives
  // 12.5, which becomes 12, and 3/4 gives 37.5, which becomes 38. With offset 50, 1/3 gives 66.7,
  // which becomes 67.
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressFigure(WalkPosition{c.group, c.groups}, c.offset), c.percent)
        << c.group << "/" << c.groups;
  }
  // No groups: no figure, no division by zero.
  EXPECT_EQ(ProgressFigure(WalkPosition{1, 0}, 0), std::nullopt);
}

// Leading blanks are skipped and digits are read up to the first other character. The result drops
// leading zeros, trailing fractional zeros and the sign of zero. Empty or non-numeric text reads
// as 0.
TEST(LeadingNumberTextTest, ReadsLikeVal) {
  struct Case {
    const char* text;
    const char* number;
  } cases[] = {{"42", "42"}, {" 0042abc", "42"}, {"", "0"},    {"abc", "0"},
               {"-7", "-7"}, {"3.50", "3.5"},    {"1.0", "1"}, {"-0", "0"}};
  for (const Case& c : cases) EXPECT_EQ(LeadingNumberText(c.text), c.number) << c.text;
}

TEST_F(SyncPiecesTest, HatchingChoosesTheSpoolByValidateHatch) {
  FileRecord record;
  record.SetText(FileRecordLayout::kFileName, "A.ZIP");
  struct Case {
    int32_t validate;
    const char* file;
  } cases[] = {{1, "VALIDATE.0"}, {2, "SPOOL.NET"}, {0, "SPOOL.NET"}};
  std::string spool, validate;
  // Validate value 1 routes to VALIDATE.0, while 0 and 2 route to SPOOL.NET. Each expected spool
  // grows by record bytes plus description, in the order the entries were appended.
  for (const Case& c : cases) {
    PendingHatch hatch;
    hatch.Add(record, "desc\r\n", c.validate);
    EXPECT_EQ(hatch.spool, c.file);
    ASSERT_TRUE(AppendToSpool(context_.env, context_.SysPaths, hatch.spool, hatch.entries).ok());
    (std::string(c.file) == "SPOOL.NET" ? spool : validate) += record.bytes() + "desc\r\n";
  }
  EXPECT_EQ(ReadBytes(dir_.Sub("DATA/SPOOL.NET")), spool);
  EXPECT_EQ(ReadBytes(dir_.Sub("DATA/VALIDATE.0")), validate);
}

}  // namespace
}  // namespace marlwick
