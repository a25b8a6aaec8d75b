// Any bytes as one of the files and texts that reach the program from outside: the first
// byte picks the reader, the rest is the file or the text. No reader may crash, and none may
// let out anything but the failure its interface names.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

#include "board/database_append.h"
#include "board/database_rebuild.h"
#include "board/database_walk.h"
#include "board/file_database.h"
#include "board/net_entry.h"
#include "board/sequence_number.h"
#include "board/statistics_file.h"
#include "board/sys_paths_file.h"
#include "board/user_file.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/run_context.h"
#include "common/trap.h"
#include "describe/archive_description.h"
#include "describe/archive_names.h"
#include "describe/files_bbs.h"
#include "fuzz_context.h"
#include "shell/command_line.h"

namespace {

using namespace marlwick;
namespace fs = std::filesystem;

// The first input byte modulo kReaderCount picks one of these. kReaderCount must stay last.
// kRebuild and kAppend share one routine.
enum Reader : uint8_t {
  kSysPaths,
  kDatabaseWalk,
  kUserFile,
  kSequenceNumber,
  kStatistics,
  kNetEntry,
  kFilesBbs,
  kRebuild,
  kAppend,
  kArchiveNames,
  kDescriptionFile,
  kMoveMarker,
  kCommandLine,
  kPaths,
  kReaderCount
};

// A board under the temporary directory, drive C: mapped to it, emptied before every input;
// its home is the current directory, where the error log goes.
class ScratchBoard {
 public:
  ScratchBoard()
      : root_(fs::temp_directory_path() / ("marlwick-fuzz-" + std::to_string(getpid()))) {
    setenv("MARLWICK_DRIVE_C", root_.c_str(), 1);
  }
  ~ScratchBoard() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Wipes and recreates the whole tree so that no file from the previous input survives into the
  // next.
  void Reset() {
    fs::remove_all(root_);
    for (const char* dir : {"HOME", "DATA", "TEXT", "TEMP", "FILEDB", "FILES", "SCRATCH"}) {
      fs::create_directories(root_ / dir);
    }
    // The home directory becomes current, which is where the error log is written.
    fs::current_path(root_ / "HOME");
  }

  void Write(const std::string& relative, std::string_view bytes) const {
    // Truncates any old file. The directory must already exist from Reset.
    std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // Each path names a directory that Reset creates, reached through the drive C mapping.
  static SysPathsRecord Paths() {
    SysPathsRecord paths;
    paths.HomePath = "C:\\HOME";
    paths.DataPath = "C:\\DATA";
    paths.TextPath = "C:\\TEXT";
    paths.TempPath = "C:\\TEMP";
    paths.FileDbPath = "C:\\FILEDB";
    paths.ScratchPath = "C:\\SCRATCH";
    return paths;
  }

 private:
  fs::path root_;
};

// A number picked by a byte: small ones, and those at the edges of the 32-bit range.
int64_t EdgyNumber(uint8_t pick) {
  constexpr std::array<int64_t, 8> kEdges = {0,
                                             -1,
                                             std::numeric_limits<int32_t>::max(),
                                             std::numeric_limits<int32_t>::min(),
                                             int64_t{1} << 32,
                                             std::numeric_limits<int64_t>::max(),
                                             3999999,
                                             4000000};
  // A pick below 128 gives pick - 64, which is -64 through 63. Any other pick indexes the edges
  // modulo 8; for example, 131 gives 131 % 8 = 3, which is the int32 minimum.
  return pick < 128 ? pick - 64 : kEdges[pick % kEdges.size()];
}

// The bytes before and after a cut that the first byte places.
std::pair<std::string_view, std::string_view> Split(std::string_view input, size_t unit) {
  // Without a first byte there is nothing to place the cut, so both parts are empty.
  if (input.empty()) return {"", ""};
  // The first byte times the unit, capped at the bytes that remain. For example, "\x02abcdef" with
  // a unit of 2 gives cut 4, which yields "abcd" and "ef".
  size_t cut = std::min(input.size() - 1, static_cast<uint8_t>(input[0]) * unit);
  return {input.substr(1, cut), input.substr(1 + cut)};
}

void WalkDatabases(RunContext& context, ScratchBoard& board, std::string_view input) {
  // The first byte chooses how many eighths of a group record go to DBGROUP.CFG.
  auto [groups, databases] = Split(input, DbGroupRecordLayout::kRecordSize / 8);
  board.Write("HOME/DBGROUP.CFG", groups);
  board.Write("HOME/DATABASE.CFG", databases);
  DatabaseWalkHooks hooks;
  // For each database the walk finds, its path text is normalized and the database it names is
  // opened.
  hooks.process_database = [&](DatabaseRecord& database, const WalkPosition&) {
    NormalizeDatabasePath(database.Text(DatabaseRecordLayout::kPath));
    FileDatabase named(context, database.Text(DatabaseRecordLayout::kName));
  };
  bool walked = false;
  marlwick::WalkDatabases(context, hooks, &walked);
}

// Records and store of the database FUZZ, rebuilt keeping every other record or appended to.
void WorkOnDatabase(RunContext& context, ScratchBoard& board, std::string_view input,
                    bool rebuild) {
  auto [records, store] = Split(input, FileRecord::kSize / 2);
  board.Write("FILEDB/FUZZ.DAT", records);
  board.Write("FILEDB/FUZZ.BIN", store);
  FileDatabase database(context, "FUZZ");
  if (rebuild) {
    DatabaseRebuild work(database);
    Status s = work.Start();
    // Reads every record and its description, keeps the odd-numbered ones, and stops at the first
    // failure.
    for (int64_t n = 1; s.ok() && n <= work.RecordCount(); ++n) {
      FileRecord record;
      std::string description;
      s = work.ReadRecord(n, &record);
      if (s.ok()) s = work.ReadDescription(record, &description);
      if (s.ok() && n % 2 == 1) s = work.Keep(record, description);
    }
    // Finish runs only when every earlier step succeeded.
    if (s.ok()) work.Finish();
  } else {
    DatabaseAppend work(database);
    int64_t count = 0;
    Status s = work.Start();
    if (s.ok()) s = work.LiveRecordCount(&count);
    // The raw record bytes serve as the record unless a live one exists, in which case the last
    // live record replaces them. It is appended with at most 64 store bytes as its description.
    FileRecord record = FileRecord::FromBytes(records);
    if (s.ok() && count > 0) s = work.ReadLiveRecord(count, &record);
    if (s.ok()) s = work.Append(record, store.substr(0, 64));
    if (s.ok()) work.Finish();
  }
}

void FinishMoveBack(RunContext& context, ScratchBoard& board, std::string_view marker) {
  // Old files in FILEDB and new ones in TEMP sit beside the fuzzed FUZZ.MOV marker before the
  // database is probed.
  board.Write("FILEDB/FUZZ.DAT", "old records");
  board.Write("FILEDB/FUZZ.BIN", "old store");
  board.Write("TEMP/FUZZ.DAT", "new records");
  board.Write("TEMP/FUZZ.BIN", "new store");
  board.Write("TEMP/FUZZ.MOV", marker);
  // The same bytes as waiting network entries, so that their reader is fuzzed too.
  board.Write("TEMP/FUZZ.HAT", marker);
  FileDatabase database(context, "FUZZ");
  database.ProbeForScan();
}

void ParseCommandLine(std::string_view input) {
  auto [name, line] = Split(input, 1);
  std::string command_line(line);
  // Each known switch is looked up and turned into a bool.
  for (const char* known : {"/?", "/VER", "/Q", "ID", "/IMPORTDESC", "/FBBS", "/H", "/DO"}) {
    ParamToBool(GetCommandLineParam(command_line, known));
  }
  // The first byte chooses how long the looked-up name is, and the rest is the line it is sought
  // in.
  GetCommandLineParam(command_line, std::string(name), true);
}

// Hands the same text to every path routine. Their results are ignored; only a crash or an
// escaping failure matters.
void ParsePath(Env& env, std::string_view input) {
  std::string path(input);
  FileAttributes attributes;
  env.GetAttributes(path, &attributes);
  std::string out;
  env.GetLongPath(path, &out);
  env.GetShortPath(path, &out);
  env.NativePath(path, &out);
  FileExists(env, path);
  DirExists(env, path);
  GetFileNameFromPath(path);
  BoardFilePath(path, "FILES.BBS");
  NormalizeDatabasePath(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the board is built once per process and its root removed when the process ends.
  static ScratchBoard board;
  // An empty input has no selector byte.
  if (size == 0) return 0;
  board.Reset();
  Env& env = Env::Default();
  fuzzing::NoEvents events;
  RunContext context(env, events);
  context.options = fuzzing::EveryOption();
  context.SysPaths = ScratchBoard::Paths();
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  // pick is the first byte after the selector, which is used where a reader needs a number.
  uint8_t pick = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]);
  bool failed = false;

  switch (data[0] % kReaderCount) {
    case kSysPaths:
      board.Write("HOME/SYSPATHS.CFG", rest);
      GetSysPathsCfg(context, true, failed);
      LoadSysPaths(context);
      break;
    case kDatabaseWalk:
      WalkDatabases(context, board, rest);
      break;
    case kUserFile:
      // Drops the pick byte so that the user number and the file's bytes do not overlap.
      board.Write("DATA/USERFILE.DAT", rest.substr(rest.empty() ? 0 : 1));
      GetUser(context, static_cast<int32_t>(EdgyNumber(pick)), failed);
      break;
    case kSequenceNumber:
      board.Write("DATA/DBSEQ.DAT", rest);
      GetSeqNum(context, failed);
      break;
    case kStatistics:
      board.Write("DATA/STATKELB.DAT", rest);
      AddToStatistics(context, EdgyNumber(pick));
      break;
    case kNetEntry: {
      auto [key, entries] = Split(rest, 1);
      board.Write("DATA/NET.1", entries);
      GetNetEntry(context, 1, key, failed);
      break;
    }
    case kFilesBbs: {
      board.Write("FILES/FILES.BBS", rest);
      FilesBbsList list;
      list.ReadFilesBBS(context, "C:\\FILES");
      // Looks up the text before the first space, or the whole input when it has none.
      list.GetFilesBBSDescription(context, std::string(rest.substr(0, rest.find(' '))));
      break;
    }
    case kRebuild:
    case kAppend:
      WorkOnDatabase(context, board, rest, data[0] % kReaderCount == kRebuild);
      break;
    case kArchiveNames:
      board.Write("FILES/GAME.ZIP", rest);
      DescriptionFileNameIn(env, "C:\\FILES\\GAME.ZIP");
      break;
    case kDescriptionFile:
      DescriptionFileText(rest);
      break;
    case kMoveMarker:
      FinishMoveBack(context, board, rest);
      break;
    case kCommandLine:
      ParseCommandLine(rest);
      break;
    case kPaths:
      ParsePath(env, rest);
      break;
  }
  return 0;
}
