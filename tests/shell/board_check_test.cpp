/*
 * Runs `--check` on a small board built through SyncTest's board_ helpers and reads its text or
 * JSON report. The fixture builds three databases, a user, a network file, counters and an
 * ARCS.CFG, then leaves one UPLOADS record without its file. Check snapshots the whole test
 * directory before and after the run and fails on any difference, so every case also shows the
 * check writes nothing. LineOf finds a report line by its leading word or words.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "shell/sync_fixture.h"

namespace marlwick::testing_support {
namespace {

using nlohmann::json;

// The board of a check: two databases with their directories, a user, a network, and an
// ARCS.CFG whose archiver is a program every system has.
class BoardCheckTest : public SyncTest {
 protected:
  // For the fixture's lifetime, TMPDIR points at a tmp directory inside the test directory, and
  // the directory is created before the board.
  BoardCheckTest() : tmp_("TMPDIR", dir_.Sub("tmp")) {
    std::filesystem::create_directories(dir_.Sub("tmp"));
    SetUpBoard();
  }

  // This is called from the constructor and again before each case of the problem test, so each
  // case starts from the same board.
  void SetUpBoard() {
    board_.WriteSysPaths();
    board_.WriteGroups({MakeGroup("F", "A")});
    // The test below expects DISC, the database with the extra argument, to be passed over as
    // being on a CD-ROM.
    board_.WriteDatabases({MakeDatabase("UPLOADS", board_.BoardPath("FILES\\UPLOADS"), "A"),
                           MakeDatabase("DOCS", board_.BoardPath("FILES\\DOCS"), "A"),
                           MakeDatabase("DISC", board_.BoardPath("CDROM"), "A", 1)});
    board_.WriteUsers({MakeUser("Sysop Sam")});
    board_.WriteNetFile(1, "SystemId = 42\r\n");
    board_.WriteSeqNum(41);
    board_.WriteStatistics(7, 9);
    board_.WriteFile(BoardDir::kHome, "ARCS.CFG", "504B\r\nZIP\r\n-\r\nsh -c x\r\n-\r\n-\r\n\r\n");
    for (const char* directory : {"FILES/UPLOADS", "FILES/DOCS"}) {
      std::filesystem::create_directories(board_.RootPath(directory));
    }
    WriteBytes(board_.RootPath("FILES/UPLOADS/kept.txt"), "kept");
    // Only kept.txt exists on disk, so of UPLOADS' two records, GONE.TXT is the one whose file is
    // gone.
    board_.WriteFileDatabase("UPLOADS", {{MakeFileRecord("KEPT.TXT", "Kept"), "kept"},
                                         {MakeFileRecord("GONE.TXT", "Gone"), "gone"}});
    board_.WriteFileDatabase("DOCS", {});
    // This gives DOCS the network marker that the report shows as "yes".
    board_.WriteNetMarker("DOCS");
  }

  // `--check` with more arguments; its status, and the board left byte for byte as it was.
  ExitStatus Check(const std::vector<std::string>& more = {}) {
    // The snapshot is taken before the start, so anything the check creates, changes or removes
    // shows up in Changed.
    std::map<std::string, std::string> before = Snapshot(dir_.path());
    std::vector<std::string> arguments = {"--check"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    ExitStatus status = Start(arguments);
    EXPECT_EQ(Changed(before, Snapshot(dir_.path())), std::vector<std::string>{});
    return status;
  }

  // The output line that begins with `start` after the leading spaces; "" for none.
  std::string LineOf(const std::string& start) {
    for (const std::string& line : Lines(output_.str(), "\n")) {
      // For example, with start "DOCS ", the line "  DOCS   yes ..." returns "DOCS   yes ...", and
      // the first matching line wins.
      size_t text = line.find_first_not_of(' ');
      if (text != std::string::npos && line.compare(text, start.size(), start) == 0) {
        return line.substr(text);
      }
    }
    return "";
  }

  ScopedEnvVar tmp_;
};

TEST_F(BoardCheckTest, AReadyBoardInAlignedColumnsChangesNothing) {
  // An earlier run was ended inside the swap of DOCS.
  board_.WriteFile(BoardDir::kTemp, "DOCS.DAT", ReadBytes(FileDb("DOCS.DAT")));
  board_.WriteFile(BoardDir::kTemp, "DOCS.MOV", "DOCS.DAT\r\nEND\r\n");
  // A run does without a text directory: shown, but no problem.
  std::filesystem::remove_all(board_.Path(BoardDir::kText, ""));
  EXPECT_EQ(Check(), ExitStatus::kDone) << output_.str() << errors_.str();
  EXPECT_NE(LineOf("TextPath ").find(" missing"), std::string::npos) << output_.str();
  EXPECT_NE(LineOf("DOCS ").find("complete an earlier run's move back, then keep it"),
            std::string::npos)
      << output_.str();
  std::string uploads = LineOf("UPLOADS ");
  EXPECT_NE(uploads.find("C:\\BBS\\FILES\\UPLOADS"), std::string::npos) << uploads;
  EXPECT_NE(uploads.find("keep it; remove 1 record whose file is gone"), std::string::npos);
  EXPECT_NE(LineOf("DOCS ").find(" yes "), std::string::npos);  // NAME.NET
  EXPECT_NE(LineOf("DISC ").find("pass it over: on a CD-ROM"), std::string::npos);
  // The columns line up: the action starts at the same place in every database's line.
  EXPECT_EQ(LineOf("UPLOADS ").find("keep"), LineOf("DISC ").find("pass"));
  EXPECT_NE(LineOf("DBSEQ.DAT next number").find("42"), std::string::npos);
  EXPECT_NE(LineOf("STATKELB.DAT counters").find("7, 9"), std::string::npos);
  EXPECT_NE(LineOf("USERFILE.DAT record 1").find("Sysop Sam"), std::string::npos);
  // The last output line gives the verdict, "ready" when there are no problems.
  EXPECT_EQ(Lines(output_.str(), "\n").back(), "ready");
}

// Each case resets the board, breaks one thing, and expects kRunFailed, a line that starts with
// its problem text, and a count of exactly one problem.
TEST_F(BoardCheckTest, EachProblemIsNamedAndFailsTheCheck) {
  // holder is declared outside the lambdas so the file stays held through Check; the reset at the
  // end of each case releases it.
  std::unique_ptr<File> holder;
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"unmapped drive",
       [&] {
         board_.WriteDatabases({MakeDatabase("UPLOADS", "Q:\\FILES", "A"),
                                MakeDatabase("DOCS", board_.BoardPath("FILES\\DOCS"), "A")});
       },
       "problem: database UPLOADS: leave it alone: "},
      {"missing database directory",
       [&] { std::filesystem::remove_all(board_.RootPath("FILES/UPLOADS")); },
       "problem: database UPLOADS: empty it: its directory is missing"},
      {"held record file", [&] { holder = Hold(FileDb("UPLOADS.DAT")); },
       "problem: database UPLOADS: leave it alone: held by another program"},
      {"missing archiver",
       [&] {
         board_.WriteFile(BoardDir::kHome, "ARCS.CFG",
                          "504B\r\nZIP\r\n-\r\nno-such-unzip %1\r\n-\r\n-\r\n\r\n");
       },
       "problem: ARCS.CFG: the archiver no-such-unzip (signature 504B) is not installed"},
      {"empty SYSPATHS.CFG field",
       [&] {
         std::string paths = ReadBytes(Home("SYSPATHS.CFG"));
         // The span is filled with spaces, so the field reads as empty while the file keeps its
         // length.
         paths.replace(240, 40, 40, ' ');  // TempPath
         WriteBytes(Home("SYSPATHS.CFG"), paths);
       },
       "problem: SYSPATHS.CFG TempPath: empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpBoard();
    c.make();
    EXPECT_EQ(Check(), ExitStatus::kRunFailed);
    std::vector<std::string> lines = Lines(output_.str(), "\n");
    // rfind with position 0 is a starts-with test.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(c.problem, 0) == 0; }),
              lines.end())
        << output_.str();
    EXPECT_EQ(lines.back(), "1 problem") << output_.str();
    holder.reset();
  }
}

TEST_F(BoardCheckTest, JsonHoldsTheSameInUtf8) {
  // 0xE9 in Windows-1252 must come out in the JSON as the UTF-8 pair C3 A9.
  board_.WriteUsers({MakeUser("Ren\xE9")});  // Windows-1252
  EXPECT_EQ(Check({"--json"}), ExitStatus::kDone) << output_.str();
  json document = json::parse(output_.str());
  EXPECT_EQ(document["format"], 1);
  EXPECT_EQ(document["ready"], true);
  EXPECT_EQ(document["board_numbers"]["uploader"], "Ren\xC3\xA9");
  EXPECT_EQ(document["board_numbers"]["next_sequence"], 42);
  // The databases appear in the order they were written to the board, UPLOADS first.
  ASSERT_EQ(document["databases"].size(), 3u);
  EXPECT_EQ(document["databases"][0]["name"], "UPLOADS");
  EXPECT_EQ(document["databases"][0]["records"], 2);
  EXPECT_EQ(document["databases"][1]["network"], true);
  EXPECT_EQ(document["paths"][0]["field"], "HomePath");
  EXPECT_EQ(document["paths"][0]["state"], "ok");
}

}  // namespace
}  // namespace marlwick::testing_support
