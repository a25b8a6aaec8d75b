#include "describe/archive_description.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/text.h"
#include "describe/archive_member_reader.h"
#include "describe/archive_names.h"
#include "support/counting_pump.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace marlwick {
namespace {

using testing_support::CountingPump;
using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnvVar;
using testing_support::TempDir;
using testing_support::WaitUntil;
using testing_support::WriteBytes;

bool Have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Lines(int count, const char* eol) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + eol;
  return text;
}

std::string Expected(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class ArchiveDescriptionTest : public ::testing::Test {
 protected:
  ArchiveDescriptionTest() : cwd_(dir_.Sub("home")), context_(Env::Default(), pump_) {
    context_.SysPaths.HomePath = dir_.Sub("home") + "   ";
    context_.SysPaths.TempPath = dir_.Sub("temp");
    context_.SysPaths.TextPath = dir_.Sub("text");
    std::filesystem::create_directories(dir_.Sub("temp"));
    std::filesystem::create_directories(dir_.Sub("text"));
    std::filesystem::create_directories(dir_.Sub("files"));
    WriteArcs("unzip -o -j -C -qq %1 %2 -d %3", "zip -q -z %1 < %2");
  }

  void SetUp() override {
    if (!Have("zip") || !Have("unzip")) GTEST_SKIP() << "zip and unzip are needed";
  }

  static std::string MakeHomeFirst(const TempDir& dir) {
    std::filesystem::create_directories(dir.Sub("home"));
    return dir.Sub("home");
  }

  void WriteArcs(const std::string& extract, const std::string& comment) {
    WriteBytes(dir_.Sub("home/ARCS.CFG"),
               "60EA\r\nARJ\r\n-\r\narj e %1 %2 %3\r\n-\r\n-\r\n\r\n"
               "504B\r\nZIP\r\n-\r\n" +
                   extract + "\r\n-\r\n-\r\n" + comment + "\r\n");
  }

  // Zips the given members (name, content) into files/<archive> and returns its path.
  std::string Zip(const std::string& archive,
                  const std::vector<std::pair<std::string, std::string>>& members,
                  const std::string& options = "") {
    std::filesystem::create_directories(dir_.Sub("stage"));
    std::string names;
    for (const auto& [name, content] : members) {
      WriteBytes(dir_.Sub("stage/" + name), content);
      names += " '" + name + "'";
    }
    std::string command = "cd '" + dir_.Sub("stage") + "' && zip -q " + options + " '" +
                          dir_.Sub("files/" + archive) + "'" + names;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove_all(dir_.Sub("stage"));
    return dir_.Sub("files/" + archive);
  }

  std::string Describe(const std::string& path) {
    std::string text = describer_.GetFileDescription(path);
    describer_.WaitForLastBatch();
    return text;
  }

  TempDir dir_;
  std::string home_ = MakeHomeFirst(dir_);
  ScopedCurrentDir cwd_;
  CountingPump pump_;
  RunContext context_;
  ArchiveDescriber describer_{context_};
};

TEST_F(ArchiveDescriptionTest, FirstTwelveLinesOfTheDiz) {
  std::string zip = Zip("GAME.ZIP", {{"FILE_ID.DIZ", Lines(20, "\r\n")}, {"game.exe", "MZ"}});
  EXPECT_EQ(Describe(zip), Expected(12));
  EXPECT_FALSE(Exists(dir_.Sub("temp/FILE_ID.DIZ")));
  EXPECT_FALSE(Exists(dir_.Sub("home/MARLW.BAT")));
  EXPECT_EQ(ReadBytes(dir_.Sub("home/BRDERROR.LOG")), "");
}

TEST_F(ArchiveDescriptionTest, WhichDescriptionFileIsTaken) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> members;
    std::string expected;
  } cases[] = {
      {{{"FILE_ID.DIZ", "diz\r\n"}, {"DESC.SDI", "sdi\r\n"}}, "diz\r\n"},
      {{{"desc.sdi", "sdi\r\n"}}, "sdi\r\n"},
      {{{"readme.txt", "nothing"}}, ""},
      {{{"FILE_ID.DIZ", "one\ntwo\nthree"}}, "one\ntwo\nthree\r\n"},  // LF stays in the line
      {{{"FILE_ID.DIZ", "a\rb\r\nc\x1Ahidden"}}, "a\r\nb\r\nc\r\n"},  // Ctrl-Z ends the text
      {{{"FILE_ID.DIZ", ""}}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string zip = Zip("T" + std::to_string(n++) + ".ZIP", c.members);
    EXPECT_EQ(Describe(zip), c.expected) << zip;
  }
}

TEST_F(ArchiveDescriptionTest, HostileNamesAreOrdinaryFiles) {
  for (const std::string name :
       {"a;touch PWNED;.zip", "$(touch PWNED).zip", "it is `touch PWNED`.zip"}) {
    std::string zip = Zip(name, {{"FILE_ID.DIZ", "safe\r\n"}});
    EXPECT_EQ(Describe(zip), "safe\r\n") << name;
    EXPECT_FALSE(Exists(dir_.Sub("home/PWNED")));
    EXPECT_FALSE(Exists(dir_.Sub("files/PWNED")));
  }
}

TEST_F(ArchiveDescriptionTest, LinkedDescriptionFileIsNotFollowed) {
  WriteBytes(dir_.Sub("secret.txt"), "private\r\n");
  std::filesystem::create_directories(dir_.Sub("stage"));
  std::filesystem::create_symlink(dir_.Sub("secret.txt"), dir_.Sub("stage/FILE_ID.DIZ"));
  std::string command = "cd '" + dir_.Sub("stage") + "' && zip -q -y '" +
                        dir_.Sub("files/LINK.ZIP") + "' FILE_ID.DIZ";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Describe(dir_.Sub("files/LINK.ZIP")), "");
  EXPECT_EQ(ReadBytes(dir_.Sub("secret.txt")), "private\r\n");
}

TEST_F(ArchiveDescriptionTest, FailingExtractorGivesNothing) {
  WriteArcs("false %1 %2 %3", "");
  std::string zip = Zip("FAIL.ZIP", {{"FILE_ID.DIZ", "x"}});
  EXPECT_EQ(Describe(zip), "");
}

// A clock that moves one second at every reading, so the wait limit passes at once.
class TickingClock : public EnvWrapper {
 public:
  TickingClock() : EnvWrapper(Env::Default()) {}
  LocalTime Now() override {
    LocalTime t;
    t.year = 2007;
    t.month = 3;
    t.day = 1;
    t.hour = 12;
    t.minute = seconds_ / 60;
    t.second = seconds_ % 60;
    ++seconds_;
    return t;
  }

 private:
  int seconds_ = 0;
};

TEST_F(ArchiveDescriptionTest, HangingExtractorIsEndedAtTheTimeLimit) {
  TickingClock clock;
  RunContext context(clock, pump_);
  context.SysPaths = context_.SysPaths;
  ArchiveDescriber describer(context);
  WriteArcs("sleep 30; touch late; true %1 %2 %3", "");
  std::string zip = Zip("SLOW.ZIP", {{"FILE_ID.DIZ", "x"}});
  EXPECT_EQ(describer.GetFileDescription(zip), "");
  EXPECT_GE(pump_.events, 10);  // the window kept its events flowing meanwhile
  describer.WaitForLastBatch();
  EXPECT_FALSE(Exists(dir_.Sub("home/late")));
  // Ended, named, and nothing of it left behind.
  EXPECT_NE(
      ReadBytes(dir_.Sub("home/BRDERROR.LOG")).find("(MARLWICK_EXTRACT_SECONDS) and was ended"),
      std::string::npos);
  EXPECT_FALSE(Exists(dir_.Sub("home/MARLW.BAT")));
}

TEST_F(ArchiveDescriptionTest, BatchExtractorIsAskedForTheDiz) {
  WriteBytes(dir_.Sub("home/get.bat"), "#!/bin/sh\nprintf 'from %s' \"$2\" > \"$3/FILE_ID.DIZ\"\n");
  chmod(dir_.Sub("home/get.bat").c_str(), 0755);
  WriteArcs("./get.bat %1 %2 %3", "");
  std::string zip = Zip("PLAIN.ZIP", {{"readme.txt", "no names here"}});
  EXPECT_EQ(Describe(zip), "from FILE_ID.DIZ\r\n");
  EXPECT_EQ(ReadBytes(dir_.Sub("home/BRDERROR.LOG")), "");  // a path is a program too
}

TEST_F(ArchiveDescriptionTest, ArchiverNotInstalledIsLoggedOnceARun) {
  WriteArcs("marlwick-no-such-unzip -o %1 %2 -d %3", "");
  std::string one = Zip("ONE.ZIP", {{"FILE_ID.DIZ", "one"}});
  std::string two = Zip("TWO.ZIP", {{"FILE_ID.DIZ", "two"}});
  auto reports = [&] {
    return CountOccurrences(ReadBytes(dir_.Sub("home/BRDERROR.LOG")),
                            "RunBatchCommand - Archiver not installed: marlwick-no-such-unzip");
  };
  EXPECT_EQ(Describe(one), "");
  EXPECT_EQ(Describe(two), "");
  EXPECT_EQ(reports(), 1);
  describer_.BeginRun();
  EXPECT_EQ(Describe(one), "");
  EXPECT_EQ(reports(), 2);
  EXPECT_EQ(context_.failures_logged, 2);
}

TEST_F(ArchiveDescriptionTest, CommentStepRunsOnlyWithTheCommentFile) {
  auto comment_of = [&](const std::string& zip) {
    std::string out = dir_.Sub("comment.out");
    std::system(("unzip -z '" + zip + "' > '" + out + "' 2>/dev/null").c_str());
    return ReadBytes(out);
  };
  std::string without = Zip("NOCOMENT.ZIP", {{"readme.txt", "x"}});
  Describe(without);
  EXPECT_EQ(comment_of(without).find("Visit our board"), std::string::npos);

  WriteBytes(dir_.Sub("text/ZIPCOMNT.TXT"), "Visit our board\n");
  std::string with = Zip("COMMENT.ZIP", {{"readme.txt", "x"}});
  EXPECT_EQ(Describe(with), "");
  EXPECT_NE(comment_of(with).find("Visit our board"), std::string::npos);
}

// A comment command rewrites the sysop's archive: it is never ended by the extraction limit,
// and a later batch and the end of the run wait for it.
TEST_F(ArchiveDescriptionTest, CommentSlowerThanTheExtractionLimitCompletes) {
  ScopedEnvVar limit("MARLWICK_EXTRACT_SECONDS", "1");
  WriteArcs("true %1 %2 %3", "sleep 2; echo done >> commented; true %1 %2");
  WriteBytes(dir_.Sub("text/ZIPCOMNT.TXT"), "Visit our board\n");
  std::string one = Zip("ONE.ZIP", {{"readme.txt", "x"}});
  std::string two = Zip("TWO.ZIP", {{"readme.txt", "x"}});
  describer_.GetFileDescription(one);
  describer_.GetFileDescription(two);  // its batches wait for the first comment
  EXPECT_EQ(ReadBytes(dir_.Sub("home/commented")), "done\n");
  describer_.WaitForLastBatch();  // the end of the run waits for the second
  EXPECT_EQ(ReadBytes(dir_.Sub("home/commented")), "done\ndone\n");
  EXPECT_FALSE(Exists(dir_.Sub("home/MARLW.BAT")));
  EXPECT_EQ(ReadBytes(dir_.Sub("home/BRDERROR.LOG")), "");
}

TEST_F(ArchiveDescriptionTest, CommentPastItsLimitIsLeftRunningAndNamed) {
  ScopedEnvVar limit("MARLWICK_COMMENT_SECONDS", "2");
  TickingClock clock;  // the limit passes at once
  RunContext context(clock, pump_);
  context.SysPaths = context_.SysPaths;
  ArchiveDescriber describer(context);
  WriteArcs("true %1 %2 %3", "sleep 1; touch commented; true %1 %2");
  WriteBytes(dir_.Sub("text/ZIPCOMNT.TXT"), "Visit our board\n");
  std::string zip = Zip("SLOW.ZIP", {{"readme.txt", "x"}});
  describer.GetFileDescription(zip);
  describer.WaitForLastBatch();
  EXPECT_FALSE(Exists(dir_.Sub("home/commented")));
  EXPECT_EQ(CountOccurrences(ReadBytes(dir_.Sub("home/BRDERROR.LOG")),
                             "still runs after 2 s (MARLWICK_COMMENT_SECONDS); it is left running"),
            1);
  // Left running, never ended: it finishes and removes its batch file.
  EXPECT_TRUE(WaitUntil([&] { return Exists(dir_.Sub("home/commented")); }));
  EXPECT_TRUE(WaitUntil([&] { return !Exists(dir_.Sub("home/MARLW.BAT")); }));
}

TEST_F(ArchiveDescriptionTest, NoConfigOrNoMatchGivesNothing) {
  std::string zip = Zip("GAME.ZIP", {{"FILE_ID.DIZ", "x"}});
  WriteBytes(dir_.Sub("files/NOTZIP.ARJ"), "\x60\xEA junk");
  EXPECT_EQ(Describe(dir_.Sub("files/NOTZIP.ARJ")), "");  // no description file name inside
  WriteBytes(dir_.Sub("files/OTHER.RAR"), "Rar!\x1A");
  EXPECT_EQ(Describe(dir_.Sub("files/OTHER.RAR")), "");  // no archiver matches
  // A run reads ARCS.CFG at its first archive: the next run finds it gone.
  std::filesystem::remove(dir_.Sub("home/ARCS.CFG"));
  describer_.BeginRun();
  EXPECT_EQ(Describe(zip), "");
  EXPECT_EQ(Describe(""), "");
  EXPECT_EQ(Describe(dir_.Sub("files/MISSING.ZIP")), "");
}

TEST_F(ArchiveDescriptionTest, Mp3NeedsNoConfig) {
  std::filesystem::remove(dir_.Sub("home/ARCS.CFG"));
  std::string tag = "TAG" + std::string("Title") + std::string(25, '\0') + std::string(30, '\0') +
                    std::string(30, '\0') + std::string(4, '\0') + std::string(30, '\0') + "\xFF";
  WriteBytes(dir_.Sub("files/SONG.MP3"), std::string(500, '\0') + tag);
  EXPECT_EQ(Describe(dir_.Sub("files/SONG.MP3")), "song.mp3\r\n\r\nSong:   Title\r\n");
}

TEST_F(ArchiveDescriptionTest, ArchiveHeldByAnotherProgramIsNotSearched) {
  std::string zip = Zip("HELD.ZIP", {{"FILE_ID.DIZ", "x"}});
  std::unique_ptr<File> holder;
  ASSERT_TRUE(
      context_.env
          .OpenFile(zip, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &holder)
          .ok());
  EXPECT_EQ(DescriptionFileNameIn(context_.env, zip), "");
  EXPECT_EQ(Describe(zip), "");
}

// Counts the batches a describer starts: none means the archive was read in-process.
class BatchCounter : public EnvWrapper {
 public:
  BatchCounter() : EnvWrapper(Env::Default()) {}
  Status StartBatch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) override {
    ++batches;
    return EnvWrapper::StartBatch(batch_file, batch);
  }
  int batches = 0;
};

class InProcessArchiveTest : public ArchiveDescriptionTest {
 protected:
  InProcessArchiveTest() {
    WriteBytes(dir_.Sub("home/ARCS.CFG"),
               "377ABCAF271C\r\n7Z\r\n-\r\n7z e -y -r -ssc- -bd %1 %2 -o%3\r\n-\r\n-\r\nREM\r\n"
               "1F8B\r\nTGZ\r\n-\r\nbsdtar -xf %1 -C %3 %2\r\n-\r\n-\r\nREM\r\n"
               "504B\r\nZIP\r\n-\r\nunzip -o -j -C -qq %1 %2 -d %3\r\n-\r\n-\r\nREM\r\n");
  }

  // Packs the members with `command` run in the staging folder ("ARCHIVE" stands for the
  // archive's path) into files/<archive>.
  std::string Pack(const std::string& archive,
                   const std::vector<std::pair<std::string, std::string>>& members,
                   const std::string& command) {
    std::filesystem::create_directories(dir_.Sub("stage"));
    std::string names;
    for (const auto& [name, content] : members) {
      WriteBytes(dir_.Sub("stage/" + name), content);
      names += " '" + name + "'";
    }
    std::string path = dir_.Sub("files/" + archive);
    std::string line = "cd '" + dir_.Sub("stage") + "' && " +
                       ReplaceText(command, "ARCHIVE", "'" + path + "'") + names + " >/dev/null";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    std::filesystem::remove_all(dir_.Sub("stage"));
    return path;
  }

  // The description as a run gives it, and how many batches it started.
  std::pair<std::string, int> DescribeCounting(const std::string& path) {
    BatchCounter counter;
    RunContext context(counter, pump_);
    context.SysPaths = context_.SysPaths;
    ArchiveDescriber describer(context);
    std::string text = describer.GetFileDescription(path);
    describer.WaitForLastBatch();
    return {text, counter.batches};
  }
};

TEST_F(InProcessArchiveTest, ReadingInProcessGivesWhatTheCommandGives) {
  // Installed by tools/install-deps: these rows never skip.
  ASSERT_TRUE(Have("7z") && Have("bsdtar") && Have("tar")) << "bash tools/install-deps";
  const std::string diz = "Space War v2.1\r\nduel of two ships\r\n";
  const std::string long_diz = diz + std::string(4000, 'z');
  // The names in a 7z archive's compressed header are not bytes the search for the description
  // file's name can see; a stored member that lists it lets it be found.
  const std::pair<std::string, std::string> list = {"files.lst", "FILE_ID.DIZ\r\n"};
  struct Case {
    const char* archive;
    std::vector<std::pair<std::string, std::string>> members;
    std::string command;
    std::string expected;
    int batches;           // started to read it in-process (0) or by the command (1)
    int external_batches;  // with MARLWICK_ARCHIVES=external: 0 when the search saw no name
  } cases[] = {
      {"DEFLATED.ZIP", {{"FILE_ID.DIZ", long_diz}}, "zip -q -9 ARCHIVE", long_diz + "\r\n", 0, 1},
      {"STORED.ZIP", {{"FILE_ID.DIZ", diz}, {"game.exe", "MZ"}}, "zip -q -0 ARCHIVE", diz, 0, 1},
      {"ZIP64.ZIP", {{"FILE_ID.DIZ", diz}}, "zip -q -fz ARCHIVE", diz, 0, 1},
      {"LOWER.ZIP", {{"file_id.diz", diz}}, "zip -q ARCHIVE", diz, 0, 1},
      {"MIXED.ZIP", {{"File_Id.Diz", diz}}, "zip -q ARCHIVE", diz, 0, 1},
      {"BOTH.ZIP", {{"DESC.SDI", "sdi\r\n"}, {"FILE_ID.DIZ", diz}}, "zip -q ARCHIVE", diz, 0, 1},
      {"SDI.ZIP", {{"DESC.SDI", "sdi\r\n"}}, "zip -q ARCHIVE", "sdi\r\n", 0, 1},
      // The name is in the archive's bytes, but no member has it.
      {"NAMED.ZIP", {{"readme.txt", "see FILE_ID.DIZ"}}, "zip -q -0 ARCHIVE", "", 0, 1},
      // unzip's pattern meets only the top level: the command answers, with nothing.
      {"FOLDER.ZIP", {{"sub/FILE_ID.DIZ", diz}}, "zip -q ARCHIVE", "", 1, 1},
      {"LOCKED.ZIP", {{"FILE_ID.DIZ", diz}}, "zip -q -P secret ARCHIVE", "", 1, 1},
      // A method unzip does not know: the command answers, with nothing.
      {"PPMD.ZIP", {{"FILE_ID.DIZ", long_diz}}, "7z a -bd -y -tzip -mm=PPMd ARCHIVE", "", 1, 1},
      // Longer than what is read in-process, with no line end in it: the command answers.
      {"LONG.ZIP",
       {{"FILE_ID.DIZ", std::string(100000, 'x')}},
       "zip -q ARCHIVE",
       std::string(100000, 'x') + "\r\n",
       1,
       1},
      // Longer, but its twelve lines come first: read in-process.
      {"LINES.ZIP",
       {{"FILE_ID.DIZ", Lines(20, "\r\n") + std::string(100000, 'x')}},
       "zip -q ARCHIVE",
       Expected(12),
       0,
       1},
      {"GAME.7Z", {{"FILE_ID.DIZ", diz}, list}, "7z a -bd -y -mx0 ARCHIVE", diz, 0, 1},
      {"SOLID.7Z", {list, {"FILE_ID.DIZ", diz}}, "7z a -bd -y -mx0 -ms=on ARCHIVE", diz, 0, 1},
      {"MIXED.7Z", {{"file_id.Diz", diz}, list}, "7z a -bd -y -mx0 ARCHIVE", diz, 0, 1},
      // 7z's -r also takes it from a folder: the command answers.
      {"FOLDER.7Z", {{"docs/FILE_ID.DIZ", diz}, list}, "7z a -bd -y -mx0 ARCHIVE", diz, 1, 1},
      // Compressed names: the search sees none, so neither way reads anything.
      {"GAME.TGZ", {{"FILE_ID.DIZ", diz}}, "tar czf ARCHIVE", "", 0, 0},
      {"PACKED.7Z", {{"FILE_ID.DIZ", diz}}, "7z a -bd -y ARCHIVE", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    std::string path = Pack(c.archive, c.members, c.command);
    std::pair<std::string, int> external;
    {
      ScopedEnvVar setting(kArchivesVariable, "external");
      external = DescribeCounting(path);
    }
    EXPECT_EQ(external, std::make_pair(c.expected, c.external_batches));
    std::pair<std::string, int> read = DescribeCounting(path);
    EXPECT_EQ(read.first, external.first);
    if (ArchivesReadInProcess()) {
      EXPECT_EQ(read.second, c.batches);
    }
  }
  // A zip cut before its central directory is the archiver's to judge.
  std::string cut = Pack("CUT.ZIP", {{"FILE_ID.DIZ", diz}}, "zip -q ARCHIVE");
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 22);
  EXPECT_EQ(DescribeCounting(cut), std::make_pair(std::string(), 1));
  EXPECT_EQ(ReadBytes(dir_.Sub("home/BRDERROR.LOG")), "");
}

TEST_F(InProcessArchiveTest, TheConfiguredCommandStaysInCharge) {
  std::string zip = Zip("GAME.ZIP", {{"FILE_ID.DIZ", "from the archive\r\n"}});
  // A sysop's wrapper is never bypassed, whatever archiver it calls.
  WriteBytes(dir_.Sub("home/wrap.sh"), "#!/bin/sh\nprintf 'from the wrapper\\r\\n' > \"$3/$2\"\n");
  chmod(dir_.Sub("home/wrap.sh").c_str(), 0755);
  WriteArcs("./wrap.sh %1 %2 %3", "");
  EXPECT_EQ(DescribeCounting(zip), std::make_pair(std::string("from the wrapper\r\n"), 1));
  // unzip without -C matches names in their own case: a lower-case member is its to judge.
  std::string lower = Zip("LOWER.ZIP", {{"file_id.diz", "lower case\r\n"}});
  WriteArcs("unzip -o -j -qq %1 %2 -d %3", "");
  EXPECT_EQ(DescribeCounting(lower), std::make_pair(std::string(), 1));
  WriteArcs("unzip -o -j -C -qq %1 %2 -d %3", "");
  if (ArchivesReadInProcess()) {
    EXPECT_EQ(DescribeCounting(lower), std::make_pair(std::string("lower case\r\n"), 0));
  }
  // A known archiver by its full path is read in-process...
  WriteArcs("/usr/bin/unzip -o -j -C -qq %1 %2 -d %3", "");
  if (ArchivesReadInProcess()) {
    EXPECT_EQ(DescribeCounting(zip), std::make_pair(std::string("from the archive\r\n"), 0));
  }
  // ...unless the setting sends every archive to its command.
  ScopedEnvVar setting(kArchivesVariable, "EXTERNAL");
  EXPECT_EQ(DescribeCounting(zip), std::make_pair(std::string("from the archive\r\n"), 1));
}

TEST(ArchiveNamesTest, NameAcrossTheBufferBorderIsFound) {
  TempDir dir;
  Env& env = Env::Default();
  for (size_t before : {size_t{65536 - 5}, size_t{65536 - 11}, size_t{65536}, size_t{3}}) {
    WriteBytes(dir.Sub("a.zip"), std::string(before, 'x') + "file_id.diz" + std::string(10, 'y'));
    EXPECT_EQ(DescriptionFileNameIn(env, dir.Sub("a.zip")), "FILE_ID.DIZ") << before;
  }
  WriteBytes(dir.Sub("b.zip"), std::string(70000, 'x') + "DESC.SDI");
  EXPECT_EQ(DescriptionFileNameIn(env, dir.Sub("b.zip")), "DESC.SDI");
  WriteBytes(dir.Sub("c.zip"), "FILE_ID.DI" + std::string(70000, 'x'));
  EXPECT_EQ(DescriptionFileNameIn(env, dir.Sub("c.zip")), "");
}

}  // namespace
}  // namespace marlwick
