/*
 * Checks reading SYSPATHS.CFG into context_.SysPaths as consecutive 40-byte space-padded fields,
 * in the order the first test lists them, HomePath, Path1, DataPath and so on to ScratchPath.
 * Stored fields keep their padding, while BoardFilePath drops the spaces and joins a name with a
 * backslash. LoadSysPaths returns false without logging when the file is missing. GetSysPathsCfg
 * reports a read error through its out flag, returns a blank record and logs to BRDERROR.LOG.
 */
#include "board/sys_paths_file.h"

#include <gtest/gtest.h>

#include "common/board_paths.h"
#include "support/context_in_temp_dir.h"
#include "support/counting_pump.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::ContextInTempDir;
using testing_support::Exists;
using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Pads to one 40-byte field, e.g. "P8" plus 38 spaces.
std::string Field(const std::string& text) { return text + std::string(40 - text.size(), ' '); }

// dir_, env_ and context_ used below come from ContextInTempDir.
class SysPathsFileTest : public ::testing::Test, public ContextInTempDir {
 protected:
};

TEST_F(SysPathsFileTest, FieldsLoadAndBuildPathsWithoutTheirSpaces) {
  std::string image;
  const char* fields[] = {
      "C:\\BBS\\",    "P1", "C:\\BBS\\DATA",   "P3", "C:\\BBS\\TEXT", "P5", "C:\\BBS\\TEMP",
      "C:\\BBS\\FDB", "P8", "C:\\BBS\\SCRATCH"};
  for (const char* f : fields) image += Field(f);
  // Ten fields make 400 bytes; anything after them is not read, and encoding gives back exactly
  // those 400.
  WriteBytes(dir_.Sub("SYSPATHS.CFG"), image + "trailing bytes are ignored");
  ASSERT_TRUE(LoadSysPaths(context_));
  const SysPathsRecord& p = context_.SysPaths;
  EXPECT_EQ(BoardFilePath(p.DataPath, "DBSEQ.DAT"), "C:\\BBS\\DATA\\DBSEQ.DAT");
  // HomePath already ends in a backslash and the join adds another.
  EXPECT_EQ(BoardFilePath(p.HomePath, "DATABASE.CFG"), "C:\\BBS\\\\DATABASE.CFG");
  EXPECT_EQ(p.Path8, Field("P8"));
  EXPECT_EQ(BoardFilePath(p.ScratchPath, "*.*"), "C:\\BBS\\SCRATCH\\*.*");
  EXPECT_EQ(EncodeSysPaths(p), image);
  EXPECT_FALSE(Exists(dir_.Sub("BRDERROR.LOG")));
}

TEST_F(SysPathsFileTest, ShortOrHostileFilesDoNotHurt) {
  // 47 bytes: a full first field and 7 bytes of the second; the fields after them load blank.
  WriteBytes(dir_.Sub("SYSPATHS.CFG"), Field("/srv/bbs") + "/srv/da");
  ASSERT_TRUE(LoadSysPaths(context_));
  EXPECT_EQ(BoardFilePath(context_.SysPaths.HomePath, "X"), "/srv/bbs\\X");
  EXPECT_EQ(BoardFilePath(context_.SysPaths.Path1, "X"), "/srv/da\\X");
  EXPECT_EQ(BoardFilePath(context_.SysPaths.ScratchPath, "*.*"), "");  // blank names nothing

  std::string hostile(400, '\0');
  for (size_t i = 200; i < 400; ++i) hostile[i] = static_cast<char>(0x80 + i % 128);
  WriteBytes(dir_.Sub("SYSPATHS.CFG"), hostile);
  ASSERT_TRUE(LoadSysPaths(context_));
  // Leading NULs are not trimmed the way spaces are, so HomePath holds all 40.
  EXPECT_EQ(context_.SysPaths.HomePath, std::string(40, '\0'));
}

TEST_F(SysPathsFileTest, MissingFileEndsTheStartSilently) {
  EXPECT_FALSE(LoadSysPaths(context_));
  EXPECT_FALSE(Exists(dir_.Sub("BRDERROR.LOG")));
}

TEST_F(SysPathsFileTest, ReadFailureIsLoggedAndGivesABlankRecord) {
  WriteBytes(dir_.Sub("SYSPATHS.CFG"), Field("C:\\BBS"));
  env_.Fail(Op::kRead, "SYSPATHS", FaultEnv::Denied());
  bool failed = false;
  SysPathsRecord record = GetSysPathsCfg(context_, true, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(record.HomePath, "");
  EXPECT_NE(ReadBytes(dir_.Sub("BRDERROR.LOG")).find("modHOLT GetSysPathsCfg - Permission denied"),
            std::string::npos);

  env_.ClearFailures();
  // With HomePath set to the temporary directory, still padded, the call reads the file and clears
  // failed.
  context_.SysPaths.HomePath = Field(dir_.path());
  record = GetSysPathsCfg(context_, false, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(record.HomePath, Field("C:\\BBS"));
}

}  // namespace
}  // namespace marlwick
