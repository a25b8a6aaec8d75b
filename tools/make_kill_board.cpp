// Builds the kill test's board under <drive>/BBS, which the board calls C:\BBS: three
// databases of N files each whose directories lost some listed files (the run removes their
// records) and gained unlisted ones (the run adds them). Two are network databases (NAME.NET)
// whose new files are hatched, one into SPOOL.NET and one, validated first, into VALIDATE.0;
// the new files of that one have long names. Every description names its own file, so that
// a description read through another record's pointers shows.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board_maker_main.h"
#include "support/board_writer.h"
#include "support/temp_dir.h"

namespace {

using marlwick::FileRecordLayout;
using namespace marlwick::testing_support;

struct DatabaseShape {
  const char* name;
  const char* directory;  // under the root
  const char* prefix;     // of the short file names
  bool network;
  int16_t validate_hatch;
  bool long_new_names;
};

constexpr DatabaseShape kDatabases[] = {
    {"UPLOADS", "FILES/UPLOADS", "UP", false, 0, false},
    {"NETFILES", "FILES/NETFILES", "NF", true, 0, false},
    {"NETCHECK", "FILES/NETCHECK", "NC", true, 1, true},
};

// Of files 1 to N: every third is new, every fifth listed one is gone from disk.
bool IsNew(int index) { return index % 3 == 0; }
bool IsGone(int index) { return !IsNew(index) && index % 5 == 0; }

std::string FileName(const DatabaseShape& shape, int index) {
  char name[64];
  if (IsNew(index) && shape.long_new_names) {
    std::snprintf(name, sizeof name, "%s upload number %06d.txt", shape.name, index);
  } else {
    std::snprintf(name, sizeof name, "%s%06d.TXT", shape.prefix, index);
  }
  return name;
}

// Descriptions of different lengths, so that the store's offsets are not a pattern.
std::string ListedDescription(const DatabaseShape& shape, int index) {
  std::string text = FileName(shape, index) + " of " + shape.name + ", listed before the run\r\n";
  for (int line = 0; line < index % 4; ++line)
    text += "More about it, line " + std::to_string(line) + "\r\n";
  return text;
}

std::string FilesBbsLine(const DatabaseShape& shape, int index) {
  return FileName(shape, index) + " Upload " + std::to_string(index) + " of " + shape.name +
         std::string(index % 7 * 9, '.') + " new in this run\r\n";
}

void WriteDatabase(const BoardWriter& board, const DatabaseShape& shape, int files) {
  std::string directory = board.RootPath(shape.directory);
  std::filesystem::create_directories(directory);
  std::vector<FileEntry> entries;
  std::string files_bbs;
  for (int index = 1; index <= files; ++index) {
    if (!IsGone(index)) {
      WriteBytes(directory + "/" + FileName(shape, index), std::string(64 + index % 300, 'k'));
      // A long name is described by the name itself.
      if (!(IsNew(index) && shape.long_new_names)) files_bbs += FilesBbsLine(shape, index);
    }
    if (IsNew(index)) continue;
    marlwick::FileRecord record = MakeFileRecord(FileName(shape, index), "Listed upload");
    record.SetText(FileRecordLayout::kUploader, "Sysop");
    record.SetText(FileRecordLayout::kDbName, shape.name);
    entries.push_back({record, ListedDescription(shape, index)});
  }
  WriteBytes(directory + "/FILES.BBS", files_bbs);
  board.WriteFileDatabase(shape.name, std::move(entries));
  if (shape.network) board.WriteNetMarker(shape.name);
}

void WriteBoard(const std::string& drive, int files) {
  std::filesystem::create_directories(drive + "/BBS");
  BoardWriter board(drive + "/BBS", "C:\\BBS");
  board.WriteEmptyBoard();
  board.WriteGroups({MakeGroup("F", "A")});
  std::vector<marlwick::DatabaseRecord> databases;
  for (const DatabaseShape& shape : kDatabases) {
    std::string path = shape.directory;
    for (char& c : path) c = c == '/' ? '\\' : c;
    databases.push_back(
        MakeDatabase(shape.name, board.BoardPath(path), "A", 0, shape.validate_hatch));
  }
  board.WriteDatabases(databases);
  board.WriteUsers({MakeUser("Sysop")});
  board.WriteNetFile(1, "SystemId = 0042abc\r\n");
  board.WriteSeqNum(5000);
  board.WriteStatistics(1000, 2000);
  for (const DatabaseShape& shape : kDatabases) WriteDatabase(board, shape, files);
}

}  // namespace

int main(int argc, char** argv) {
  return marlwick::testing_support::BoardMakerMain(argc, argv, "make_kill_board", WriteBoard);
}
