#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace marlwick::kill_test {

// One record of a database as the kill test sees it.
struct StoredFile {
  std::string key;  // FileName
  std::string description;
  // DescOffset and DescLength lie within NAME.BIN (or the record has no description).
  bool inside_store = true;
};

struct DatabaseState {
  bool whole_records = true;  // NAME.DAT is a multiple of the record size
  std::vector<StoredFile> files;
  // A killed swap's marker (NAME.MOV) names live files still to be replaced: the state is
  // read as the next probe completes it, from the work copies the marker names.
  bool swap_pending = false;
};

// What the kill test compares of a board laid out by the board writer under `root`.
struct BoardState {
  // By database name, for every NAME.DAT in FILEDB (hidden names are not databases).
  std::map<std::string, DatabaseState> databases;
  // Entries per "SPOOL.NET DBNAME/KEY" and "VALIDATE.0 DBNAME/KEY".
  std::map<std::string, int> spooled;
  bool spools_whole = true;             // each spool splits into whole record + description entries
  std::array<int32_t, 2> statistics{};  // STATKELB.DAT bytes 52-55 and 56-59
  // "FILEDB/NAME" and "TEMP/NAME" for every file in those two directories.
  std::set<std::string> work_files;
  // "DBNAME/KEY" of every record the removal journal keeps.
  std::set<std::string> journalled;
};

BoardState ReadBoardState(const std::string& root);

}  // namespace marlwick::kill_test
