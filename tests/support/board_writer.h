#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/database_config_records.h"
#include "board/file_record.h"
#include "board/user_record.h"
#include "common/sys_paths.h"

namespace marlwick::testing_support {

// Records with the fields that boards are usually built from; every other field blank.
DbGroupRecord MakeGroup(std::string_view group_type, std::string_view code);
DatabaseRecord MakeDatabase(std::string_view name, std::string_view path, std::string_view group,
                            int16_t cd_rom = 0, int16_t validate_hatch = 0);
FileRecord MakeFileRecord(std::string_view file_name, std::string_view short_desc = "");
UserRecord MakeUser(std::string_view name);

// Records back to back, as a board record file holds them.
template <typename Record>
std::string RecordFileBytes(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& record : records) bytes += record.bytes();
  return bytes;
}

// A file of a database: its record and the long description the record points to.
struct FileEntry {
  FileRecord record;
  std::string description;
};

// NAME.DAT and NAME.BIN of a well-formed database: the descriptions packed in record order
// from byte 1, each record's DescOffset and DescLength set to its own.
struct FileDatabaseBytes {
  std::string records;
  std::string store;
};
FileDatabaseBytes PackFileDatabase(std::vector<FileEntry> entries);

// A database's files read back: each whole record with the store bytes it points to (those
// that exist).
std::vector<FileEntry> ReadFileDatabase(const std::string& records_path,
                                        const std::string& store_path);

enum class BoardDir { kHome, kData, kText, kTemp, kFileDb, kScratch };

// A board laid out under a POSIX directory: the subdirectories HOME, DATA, TEXT, TEMP, FILEDB
// and SCRATCH, named in SYSPATHS.CFG as the board spells the root. Tests, the demo board and
// the benchmarks all build boards through it.
class BoardWriter {
 public:
  // `root_as_board` is the root as SYSPATHS.CFG names it, e.g. "C:\BBS" while
  // MARLWICK_DRIVE_C maps C: so that C:\BBS is `root`; by default `root` itself. Throws
  // std::runtime_error when a path does not fit the 40 characters of its field.
  explicit BoardWriter(std::string root, std::string root_as_board = "");

  // The paths as SYSPATHS.CFG holds them (the unused four blank).
  const SysPathsRecord& sys_paths() const { return sys_paths_; }
  // The POSIX path of a file in one of the board's directories.
  std::string Path(BoardDir dir, std::string_view name) const;
  // The POSIX path of a directory under the root, e.g. a database directory.
  std::string RootPath(std::string_view relative) const;
  // The same as the board spells it, for DatabaseRecord.Path.
  std::string BoardPath(std::string_view relative) const;

  void WriteFile(BoardDir dir, std::string_view name, const std::string& bytes) const;

  void WriteSysPaths() const;
  void WriteGroups(const std::vector<DbGroupRecord>& groups) const;
  void WriteDatabases(const std::vector<DatabaseRecord>& databases) const;
  void WriteUsers(const std::vector<UserRecord>& users) const;
  void WriteNetFile(int network, std::string_view text) const;
  void WriteSeqNum(int32_t last_number) const;
  // STATKELB.DAT's 88-byte block: both counters, and a byte pattern elsewhere so that a test
  // sees whether the other bytes are kept.
  void WriteStatistics(int32_t counter_at_52, int32_t counter_at_56) const;
  // NAME.DAT and NAME.BIN in FILEDB as PackFileDatabase lays them out.
  void WriteFileDatabase(std::string_view name, std::vector<FileEntry> entries) const;
  void WriteNetMarker(std::string_view name) const;
  // Writes the SYSPATHS.CFG and creates the six directories: a board without databases.
  void WriteEmptyBoard() const;

 private:
  std::string root_;
  std::string root_as_board_;
  SysPathsRecord sys_paths_;
};

}  // namespace marlwick::testing_support
