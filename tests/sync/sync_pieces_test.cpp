#include <gtest/gtest.h>

#include <filesystem>

#include "board/database_walk.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"
#include "sync/change_directory.h"
#include "sync/directory_listing.h"
#include "sync/hatching.h"
#include "sync/new_file_record.h"
#include "sync/window_figures.h"

namespace marlwick {
namespace {

using testing_support::FakeWindow;
using testing_support::ReadBytes;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WriteBytes;

class SyncPiecesTest : public ::testing::Test {
 protected:
  SyncPiecesTest()
      : drive_("MARLWICK_DRIVE_C", dir_.path()),
        listing_(Env::Default()),
        context_(Env::Default(), window_),
        session_(context_) {
    window_.files = &listing_;
    context_.SysPaths.HomePath = "C:\\BBS  ";
    context_.SysPaths.DataPath = "C:\\DATA";
    std::filesystem::create_directories(dir_.Sub("BBS"));
    std::filesystem::create_directories(dir_.Sub("DATA"));
  }

  TempDir dir_;
  ScopedEnvVar drive_;
  DirectoryListing listing_;
  FakeWindow window_;
  RunContext context_;
  SyncSession session_;
};

TEST_F(SyncPiecesTest, ListingHoldsOrdinaryAddressableFilesByName) {
  for (const char* name : {"b.zip", "A.ZIP", ".hidden", "trailing ", "tab\tname", "FILES.BBS"}) {
    WriteBytes(dir_.Sub(std::string("BBS/Files/Utils/") + name), "x");
  }
  std::filesystem::create_directories(dir_.Sub("BBS/Files/Utils/sub"));
  ChangeDirectory(session_, "files\\utils");
  EXPECT_EQ(window_.LabelText(Label::kCurrentDirectory), "C:\\BBS\\FILES\\UTILS");
  ASSERT_EQ(listing_.ListCount(), 3);
  EXPECT_EQ(listing_.ListIndex(), 0);
  EXPECT_EQ(listing_.List(0), "A.ZIP");
  EXPECT_EQ(listing_.List(1), "FILES.BBS");
  EXPECT_EQ(listing_.List(2), "b.zip");
  EXPECT_EQ(listing_.List(3), "");
}

TEST_F(SyncPiecesTest, SwitchingToAMissingDirectoryKeepsTheListingButForgetsFilesBbs) {
  window_.options[OptionBox::kUseFilesBbs] = true;
  WriteBytes(dir_.Sub("BBS/ONE/FILES.BBS"), "A.ZIP from one\r\n");
  WriteBytes(dir_.Sub("BBS/ONE/A.ZIP"), "a");
  ChangeDirectory(session_, "C:\\BBS\\ONE");
  EXPECT_EQ(session_.files_bbs.GetFilesBBSDescription(context_, "A.ZIP"), "from one");
  ChangeDirectory(session_, "C:\\BBS\\NOWHERE");
  EXPECT_EQ(window_.LabelText(Label::kCurrentDirectory), "C:\\BBS\\ONE");
  EXPECT_EQ(listing_.ListCount(), 2);
  EXPECT_EQ(session_.files_bbs.GetFilesBBSDescription(context_, "A.ZIP"), "");
}

TEST_F(SyncPiecesTest, HiddenOnlyDirectoryGivesAnEmptyListing) {
  WriteBytes(dir_.Sub("BBS/H/.only"), "x");
  ChangeDirectory(session_, "C:\\BBS\\H");
  EXPECT_EQ(listing_.ListCount(), 0);
  EXPECT_EQ(listing_.ListIndex(), -1);
  EXPECT_EQ(listing_.FileName(), "");
}

TEST_F(SyncPiecesTest, ProgressFigures) {
  struct Case {
    int64_t group, groups;
    int offset;
    const char* text;
  } cases[] = {{1, 3, 0, "(17%)"},   {3, 3, 0, "(50%)"}, {1, 3, 50, "(67%)"},
               {3, 3, 50, "(100%)"}, {1, 4, 0, "(12%)"}, {3, 4, 0, "(38%)"}};  // halves to even
  for (const Case& c : cases) {
    ShowProgress(window_, WalkPosition{c.group, c.groups}, c.offset);
    EXPECT_EQ(window_.LabelText(Label::kPctDone), c.text) << c.group << "/" << c.groups;
  }
  window_.SetLabelText(Label::kPctDone, "kept");
  ShowProgress(window_, WalkPosition{1, 0}, 0);  // no groups: no figure, no division by zero
  EXPECT_EQ(window_.LabelText(Label::kPctDone), "kept");
}

TEST_F(SyncPiecesTest, CountersAddToTheirText) {
  window_.SetLabelText(Label::kFilesAdded, "41");
  AddToCounter(window_, Label::kFilesAdded, 1);
  EXPECT_EQ(window_.LabelText(Label::kFilesAdded), "42");
}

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
  for (const Case& c : cases) {
    HatchFile(context_, record, "desc\r\n", c.validate);
    (std::string(c.file) == "SPOOL.NET" ? spool : validate) += record.bytes() + "desc\r\n";
  }
  EXPECT_EQ(ReadBytes(dir_.Sub("DATA/SPOOL.NET")), spool);
  EXPECT_EQ(ReadBytes(dir_.Sub("DATA/VALIDATE.0")), validate);
}

}  // namespace
}  // namespace marlwick
