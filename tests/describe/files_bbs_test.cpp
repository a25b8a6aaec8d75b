/*
 * Tests FilesBbsList by writing a FILES.BBS into a temporary directory with WriteBytes, loading it
 * with ReadFilesBBS and asking GetFilesBBSDescription for names. The fixture's context_, dir_ and
 * env_ come from ContextInTempDir. env_ can make one operation fail, and BRDERROR.LOG lands in
 * dir_. ReadFilesBBS must run before any lookup, and each call replaces what the list held before.
 */
#include "describe/files_bbs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/context_in_temp_dir.h"
#include "support/counting_pump.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::ContextInTempDir;
using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

class FilesBbsTest : public ::testing::Test, public ContextInTempDir {
 protected:
  // Passes the fixture's shared context, so any failure during a lookup goes to the same error log
  // the tests read.
  std::string Lookup(const std::string& name) {
    return list_.GetFilesBBSDescription(context_, name);
  }

  FilesBbsList list_;
};

TEST_F(FilesBbsTest, LookupRules) {
  WriteBytes(dir_.Sub("files/FILES.BBS"),
             "GAME.ZIP    A fine game  \r\n"
             "   continued description\r\n"
             "GAME.ZIP second entry is never seen\r\n"
             "BARE.ZIP\r\n"
             "LATER.ZIP bare above stops nothing\r\n"
             "TAB.ZIP\tafter a tab\r\n"
             "My Game.zip long names cannot match\r\n");
  // The trailing spaces after the directory must not stop the file from being found.
  list_.ReadFilesBBS(context_, dir_.Sub("files") + "  ");
  struct Case {
    const char* asked;
    const char* description;
  } cases[] = {
      {"GAME.ZIP", "A fine game"},
      {"game.zip", "A fine game"},
      {"C:\\X\\GAME.ZIP", "A fine game"},
      {"/srv/files/Game.Zip ", "A fine game"},
      {"BARE.ZIP", ""},
      {"LATER.ZIP", "bare above stops nothing"},
      {"TAB.ZIP", ""},
      {"My Game.zip", ""},
      {"continued", ""},
      {"MISSING.ZIP", ""},
  };
  // The cases show how a lookup resolves. A path, lower case or a trailing space still reduces to
  // the bare name. Only the first GAME.ZIP line answers. A name followed by a tab, a continuation
  // line or a name with a space never matches.
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.asked), c.description) << c.asked;
}

TEST_F(FilesBbsTest, EveryLineEndConventionSplitsTheSame) {
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    WriteBytes(dir_.Sub("files/FILES.BBS"),
               std::string("A.ZIP first") + eol + "B.ZIP second" + eol);
    list_.ReadFilesBBS(context_, dir_.Sub("files"));
    EXPECT_EQ(Lookup("A.ZIP"), "first");
    EXPECT_EQ(Lookup("B.ZIP"), "second");
    // With "A.ZIP first", eol, "B.ZIP second", eol, the split gives two entries plus an empty
    // third line.
    EXPECT_EQ(list_.LineCount(), 3u);  // the trailing line end leaves an empty last line
  }
}

TEST_F(FilesBbsTest, SwitchingToADirectoryWithoutTheFileForgetsTheOldOne) {
  WriteBytes(dir_.Sub("files/FILES.BBS"), "A.ZIP first\r\n");
  list_.ReadFilesBBS(context_, dir_.Sub("files"));
  std::filesystem::create_directories(dir_.Sub("empty"));
  // Each directory is tried after a fresh load from files, so the list always holds A.ZIP before
  // it must forget it. The directories are an empty one, a missing one and an empty string.
  for (const std::string& directory : {dir_.Sub("empty"), dir_.Sub("missing"), std::string()}) {
    list_.ReadFilesBBS(context_, dir_.Sub("files"));
    list_.ReadFilesBBS(context_, directory);
    EXPECT_EQ(Lookup("A.ZIP"), "") << directory;
    EXPECT_EQ(list_.LineCount(), 0u);
  }
}

TEST_F(FilesBbsTest, OddContentDoesNoHarm) {
  WriteBytes(dir_.Sub("files/FILES.BBS"), "");
  list_.ReadFilesBBS(context_, dir_.Sub("files"));
  EXPECT_EQ(list_.LineCount(), 1u);
  // The 20 bytes are 11 bytes of entry, CR LF, then 7 bytes of junk. Embedded NULs stay inside
  // both the name and the description.
  WriteBytes(dir_.Sub("files/FILES.BBS"), std::string("N\0L.ZIP x\0y\r\n\xFF\xFE junk", 20));
  list_.ReadFilesBBS(context_, dir_.Sub("files"));
  EXPECT_EQ(Lookup(std::string("N\0L.ZIP", 7)), std::string("x\0y", 3));
  // A file that cannot be read gives one empty line, and one line in the error log.
  env_.Fail(Op::kOpenFile, "FILES.BBS", FaultEnv::Denied());
  list_.ReadFilesBBS(context_, dir_.Sub("files"));
  EXPECT_EQ(list_.LineCount(), 1u);
  std::string errors = ReadBytes(dir_.Sub("BRDERROR.LOG"));
  EXPECT_NE(errors.find("ReadFilesBBS - FILES.BBS cannot be read: Permission denied"),
            std::string::npos)
      << errors;
  // The first CR LF being the log's last two bytes proves exactly one line was written.
  EXPECT_EQ(errors.find("\r\n"), errors.size() - 2);
}

TEST_F(FilesBbsTest, ALineEndSplitAcrossTwoReadsCountsOnce) {
  // "A.ZIP " is 6 bytes, plus 65529 x's and a CR, which makes exactly 65536 bytes. That puts the
  // CR last in the first 64 KiB.
  std::string first = "A.ZIP " + std::string(64 * 1024 - 7, 'x') + "\r";  // CR ends the first read
  WriteBytes(dir_.Sub("files/FILES.BBS"), first + "\nB.ZIP second\n\rC.ZIP third");
  list_.ReadFilesBBS(context_, dir_.Sub("files"));
  EXPECT_EQ(Lookup("A.ZIP"), std::string(64 * 1024 - 7, 'x'));
  EXPECT_EQ(Lookup("B.ZIP"), "second");
  EXPECT_EQ(Lookup("C.ZIP"), "third");
  // The lines are A (its CR LF split across reads still counts once), B ended by LF, an empty line
  // ended by the lone CR, and C.
  EXPECT_EQ(list_.LineCount(), 4u);  // LF CR is two line ends
}

// Memory stays bounded whatever the file holds: the entries before the limit still answer,
// the rest are not read, and one line says so.
TEST_F(FilesBbsTest, FilePassingTheMemoryLimitKeepsItsFirstEntries) {
  std::string many_entries;
  // Appends 72-byte-plus entries until the text has passed kFilesBbsMemoryLimit, so LAST.ZIP
  // always sits beyond the limit.
  for (int i = 0; many_entries.size() <= kFilesBbsMemoryLimit; ++i) {
    many_entries += "F" + std::to_string(i) + ".ZIP " + std::string(60, 'd') + "\r\n";
  }
  // There are two ways past the limit: one giant line, or many ordinary entries. In both,
  // FIRST.ZIP sits before the limit and LAST.ZIP after it.
  for (const std::string& rest :
       {std::string(kFilesBbsMemoryLimit + 1, 'x') + "\r\nLAST.ZIP last\r\n",
        many_entries + "LAST.ZIP last\r\n"}) {
    WriteBytes(dir_.Sub("files/FILES.BBS"), "FIRST.ZIP first\r\n" + rest);
    // Empties the log each round, so the one-line check counts only this read.
    WriteBytes(dir_.Sub("BRDERROR.LOG"), "");
    list_.ReadFilesBBS(context_, dir_.Sub("files"));
    EXPECT_EQ(Lookup("FIRST.ZIP"), "first");
    EXPECT_EQ(Lookup("LAST.ZIP"), "");
    std::string log = ReadBytes(dir_.Sub("BRDERROR.LOG"));
    EXPECT_NE(log.find("ReadFilesBBS - "), std::string::npos) << log;
    EXPECT_EQ(log.find("\r\n"), log.size() - 2);  // one line
  }
}

}  // namespace
}  // namespace marlwick
