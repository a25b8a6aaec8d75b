/*
 * Tests the board's data readers: GetSeqNum hands out sequence numbers kept in DBSEQ.DAT, GetUser
 * reads fixed-size user records by number and GetNetEntry looks a key up in a network's file. Each
 * reports through a failed flag; a failure is logged to the home directory's error log and yields
 * an empty result.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/net_entry.h"
#include "board/sequence_number.h"
#include "board/user_file.h"
#include "board_fixture.h"

namespace marlwick {
namespace {

using testing_support::BoardDir;
using testing_support::Exists;
using testing_support::MakeUser;
using testing_support::ReadBytes;

using BoardDataReadersTest = BoardFixture;
using namespace std::string_literals;

TEST_F(BoardDataReadersTest, SequenceNumbersRunFromOneToJustBelowFourMillion) {
  struct Case {
    std::string stored;
    int32_t handed_out;
  } cases[] = {
      {"", 2},
      {std::string("\x05", 1), 6},  // 1 to 3 bytes: the missing high bytes are 0
      {std::string("\x00\x01\x00", 3), 257},
      {std::string("\x7F\x96\x98\x00", 4), 1},  // 9,999,999
      {std::string("\xFF\x08\x3D\x00", 4), 1},  // 3,999,999
      {std::string("\x40\x4B\x4C\x00", 4), 1},  // 5,000,000, written by another program
      {std::string("\xFF\xFF\xFF\x7F", 4), 1},  // the largest 32-bit number
      {std::string("\xFB\xFF\xFF\xFF", 4), 1},  // -5
      {std::string("\x08\x3D\x3C\x00", 4), 3'947'785},
  };
  // Each stored number is the last one handed out and the next is one more, as the single byte 5
  // gives 6; a negative number, or any of the cases from 3,999,999 up, starts again at 1.
  for (const Case& c : cases) {
    board.WriteFile(BoardDir::kData, "DBSEQ.DAT", c.stored);
    // Starts true to prove the call clears it.
    bool failed = true;
    EXPECT_EQ(GetSeqNum(context, failed), c.handed_out) << c.stored.size();
    EXPECT_FALSE(failed);
    // The file must then hold the handed-out number in its three low bytes with the fourth zero,
    // so 257 is stored as 1, 1, 0, 0.
    std::string written(4, '\0');
    for (int i = 0; i < 3; ++i) written[i] = static_cast<char>(c.handed_out >> (8 * i));
    EXPECT_EQ(ReadBytes(board.Path(BoardDir::kData, "DBSEQ.DAT")), written);
  }
}

TEST_F(BoardDataReadersTest, MissingSequenceFileIsCreated) {
  bool failed = true;
  // A missing file is created; the first number is 2 and the file then holds the last one, 3.
  EXPECT_EQ(GetSeqNum(context, failed), 2);
  EXPECT_EQ(GetSeqNum(context, failed), 3);
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadBytes(board.Path(BoardDir::kData, "DBSEQ.DAT")), std::string("\x03\0\0\0", 4));
}

TEST_F(BoardDataReadersTest, FailuresAreLoggedAndGiveEmptyResults) {
  board.WriteNetFile(1, "systemid=7\r\n");
  env.Fail(testing_support::Op::kRead, "NET.1", testing_support::FaultEnv::Denied());
  bool failed = false;
  EXPECT_EQ(GetNetEntry(context, 1, "systemid", failed), "");
  EXPECT_TRUE(failed);
  // A data path that doesn't exist makes the sequence and user files unreadable.
  context.SysPaths.DataPath = board.RootPath("NO SUCH DIR");
  failed = false;
  EXPECT_EQ(GetSeqNum(context, failed), 0);
  EXPECT_TRUE(failed);
  failed = false;
  EXPECT_EQ(GetUser(context, 1, failed), UserRecord());
  EXPECT_TRUE(failed);
  std::string log = ErrorLog();
  // Each reader logs under its own name, after the "modHOLT" prefix.
  EXPECT_NE(log.find("modHOLT GetSeqNum - "), std::string::npos) << log;
  EXPECT_NE(log.find("modHOLT GetUser - "), std::string::npos) << log;
  EXPECT_NE(log.find("modHOLT GetNetEntry - "), std::string::npos) << log;
}

TEST_F(BoardDataReadersTest, UserRecordsAreReadByNumber) {
  UserRecord sysop = MakeUser("  Sysop Name ");
  std::string second = MakeUser("Second").bytes();
  // Record 1 is whole, record 2 has only its first 10 bytes, and record 3 lies wholly beyond the
  // file's end.
  board.WriteFile(BoardDir::kData, "USERFILE.DAT", sysop.bytes() + second.substr(0, 10));
  struct Case {
    int32_t number;
    std::string bytes;
    bool failed;
  } cases[] = {
      {1, sysop.bytes(), false},
      // Cut short by the file's end: the bytes that exist, spaces for the rest.
      {2, second.substr(0, 10) + std::string(UserRecord::kSize - 10, ' '), false},
      {3, std::string(UserRecord::kSize, ' '), false},
      {0, UserRecord().bytes(), true},
  };
  for (const Case& c : cases) {
    // Starts opposite to the expected result, so each case proves the flag is set either way.
    bool failed = !c.failed;
    EXPECT_EQ(GetUser(context, c.number, failed).bytes(), c.bytes) << c.number;
    EXPECT_EQ(failed, c.failed) << c.number;
  }
  bool failed = true;
  // The name made with spaces around it reads back without them.
  EXPECT_EQ(GetUser(context, 1, failed).Text(UserRecordLayout::kUserName), "Sysop Name");
}

TEST_F(BoardDataReadersTest, NetworkEntriesMatchTheFirstKeyWithoutRegardToCase) {
  struct Case {
    std::string text;
    std::string value;
  } cases[] = {
      {"SYSTEMID = 42\r\nsystemid=7\r\n", "42"},
      {"name=Board\rSystemId=9\rother=1", "9"},          // CR alone
      {"name=Board\nsystemid =  11 \n", "11"},           // LF alone, as a Linux editor leaves it
      {"name=Board\r\n\r\nsystemid\r\nsystemid=5", ""},  // a line without "=" has no value
      {"systemid=a=b\r\n", "a=b"},                       // split at the first "=" only
      {"\x01\xFF\0=\x80\rsystemid=3\n"s, "3"},
      {"node=1\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    board.WriteNetFile(1, c.text);
    bool failed = true;
    // The key is trimmed and matched regardless of case; the value is trimmed too, and the first
    // matching line wins.
    EXPECT_EQ(GetNetEntry(context, 1, " SystemID ", failed), c.value) << c.text;
    EXPECT_FALSE(failed);
  }
}

TEST_F(BoardDataReadersTest, NetworkLookupsThatFindNothingAreNoFailures) {
  board.WriteNetFile(1, "systemid=7\r\n");
  struct Case {
    int32_t network;
    const char* key;
  } cases[] = {{0, "systemid"}, {-1, "systemid"}, {1, "  "}, {2, "systemid"}};
  for (const Case& c : cases) {
    bool failed = true;
    // Network 0 or below, a blank key and a network without a file all give an empty value and no
    // failure.
    EXPECT_EQ(GetNetEntry(context, c.network, c.key, failed), "") << c.network << c.key;
    EXPECT_FALSE(failed);
  }
  // A lookup doesn't create the network file, and nothing is logged.
  EXPECT_FALSE(Exists(board.Path(BoardDir::kData, "NET.0")));
  EXPECT_EQ(ErrorLog(), "");
}

}  // namespace
}  // namespace marlwick
