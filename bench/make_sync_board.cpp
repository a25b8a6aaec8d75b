// Builds the synchronisation benchmark's board under <drive>/BBS, which the board calls
// C:\BBS: 20 databases of N files each, nine files in ten already listed in their database.
// Directories and names come in four kinds, because case-insensitive lookups on a
// case-sensitive disk and generated short names are where a scan may spend its time.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "platform/env.h"
#include "support/board_maker_main.h"
#include "support/board_writer.h"

namespace {

using marlwick::FileRecordLayout;
using namespace marlwick::testing_support;

constexpr int kDatabases = 20;

enum class Naming {
  kUpperShort,  // FILES\DB01 holds F0000001.ZIP
  kLowerShort,  // FILES/db02 on disk holds f0000001.txt
  kLong,        // FILES\DB03 holds "Collection volume 0000001 - assorted.zip"
  kLowerLong,   // FILES/db04 on disk holds "long lower case name 0000001.txt"
};

struct DatabaseShape {
  std::string name;
  std::string directory;  // relative to the root, as stored on disk
  Naming naming;
};

DatabaseShape Shape(int number) {
  char name[8];
  std::snprintf(name, sizeof name, "DB%02d", number);
  Naming naming = static_cast<Naming>((number - 1) % 4);
  bool lower_dir = naming == Naming::kLowerShort || naming == Naming::kLowerLong;
  std::string directory = std::string(lower_dir ? "FILES/db" : "FILES/DB") + (name + 2);
  return {name, directory, naming};
}

std::string FileName(Naming naming, int index) {
  char buffer[64];
  switch (naming) {
    case Naming::kUpperShort:
      std::snprintf(buffer, sizeof buffer, "F%07d.ZIP", index);
      break;
    case Naming::kLowerShort:
      std::snprintf(buffer, sizeof buffer, "f%07d.txt", index);
      break;
    case Naming::kLong:
      std::snprintf(buffer, sizeof buffer, "Collection volume %07d - assorted.zip", index);
      break;
    case Naming::kLowerLong:
      std::snprintf(buffer, sizeof buffer, "long lower case name %07d.txt", index);
      break;
  }
  return buffer;
}

// The files not yet listed are spread through every directory, as uploads are.
bool AlreadyListed(int index) { return index % 10 != 9; }

int ContentSize(int index) { return 100 + index * 37 % 1900; }

std::string Description(const std::string& db_name, int index) {
  std::string number = std::to_string(index);
  return "Benchmark file " + number + " of " + db_name +
         "\r\nA long description of two or three lines, as uploaders write them,\r\n"
         "so that the store is of a realistic size. Entry " +
         number + ".\r\n";
}

void WriteDatabase(const BoardWriter& board, const DatabaseShape& shape, int files) {
  marlwick::Env& env = marlwick::Env::Default();
  std::string directory = board.RootPath(shape.directory);
  std::filesystem::create_directories(directory);
  std::vector<FileEntry> entries;
  for (int index = 1; index <= files; ++index) {
    std::ofstream(directory + "/" + FileName(shape.naming, index), std::ios::binary)
        << std::string(ContentSize(index), 'x');
  }
  // Only now, with the directory complete: the engine gives a long name the short name that
  // its directory makes unique, and the key must match it exactly.
  for (int index = 1; index <= files; ++index) {
    if (!AlreadyListed(index)) continue;
    std::string path = directory + "/" + FileName(shape.naming, index);
    std::string short_path = marlwick::GetShortPath(env, path);
    std::string key = short_path.substr(short_path.find_last_of("/\\") + 1);
    if (key.empty()) throw std::runtime_error("no short name for " + path);
    marlwick::FileRecord record =
        MakeFileRecord(key, "Benchmark file " + std::to_string(index) + " of " + shape.name);
    record.SetText(FileRecordLayout::kUploader, "Sysop");
    record.SetText(FileRecordLayout::kDbName, shape.name);
    record.SetInt(FileRecordLayout::kFileSize, ContentSize(index));
    entries.push_back({record, Description(shape.name, index)});
  }
  board.WriteFileDatabase(shape.name, std::move(entries));
}

void WriteBoard(const std::string& drive, int files) {
  std::filesystem::create_directories(drive + "/BBS");
  BoardWriter board(drive + "/BBS", "C:\\BBS");
  board.WriteEmptyBoard();
  board.WriteGroups({MakeGroup("F", "A"), MakeGroup("F", "B")});
  std::vector<marlwick::DatabaseRecord> databases;
  for (int number = 1; number <= kDatabases; ++number) {
    DatabaseShape shape = Shape(number);
    std::string board_dir = shape.directory;
    for (char& c : board_dir) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
    databases.push_back(
        MakeDatabase(shape.name, board.BoardPath(board_dir), number <= kDatabases / 2 ? "A" : "B"));
  }
  board.WriteDatabases(databases);
  board.WriteUsers({MakeUser("Sysop")});
  board.WriteSeqNum(0);
  board.WriteStatistics(0, 0);
  for (int number = 1; number <= kDatabases; ++number) WriteDatabase(board, Shape(number), files);
}

}  // namespace

int main(int argc, char** argv) {
  return marlwick::testing_support::BoardMakerMain(argc, argv, "make_sync_board", WriteBoard);
}
