/*
 * Builds the files of a test board under a POSIX root, while SYSPATHS.CFG names its paths as the
 * board spells them. Free functions fill record fields and pack or unpack a file database, whose
 * .DAT records point by 1-based offset and length into a .BIN store. BoardWriter fixes the six
 * directory paths in its constructor and rejects any that does not fit its field. Each Write
 * method encodes bytes and writes them into HOME, DATA or FILEDB, and WriteEmptyBoard creates the
 * directories and SYSPATHS.CFG.
 */
#include "support/board_writer.h"

#include <filesystem>
#include <stdexcept>

#include "board/record_layout.h"
#include "board/sequence_number.h"
#include "board/sys_paths_file.h"
#include "support/temp_dir.h"

namespace marlwick::testing_support {
namespace {

// Width of each path field in SYSPATHS.CFG; the constructor checks every path against it.
constexpr size_t kSysPathsFieldWidth = 40;
// Length of STATKELB.DAT's block; the two counters sit at bytes 52 and 56 inside it.
constexpr size_t kStatBlockSize = 88;

const char* DirName(BoardDir dir) {
  switch (dir) {
    case BoardDir::kHome:
      return "HOME";
    case BoardDir::kData:
      return "DATA";
    case BoardDir::kText:
      return "TEXT";
    case BoardDir::kTemp:
      return "TEMP";
    case BoardDir::kFileDb:
      return "FILEDB";
    case BoardDir::kScratch:
      return "SCRATCH";
  }
  return "";
}

// A board path joins with "\", a POSIX one with "/".
std::string Join(const std::string& base, std::string_view name) {
  // Join("/tmp/b", "HOME") gives "/tmp/b/HOME" and Join("C:\BBS", "HOME") gives "C:\BBS\HOME"; an
  // empty base takes "\", so Join("", "X") is "\X".
  return base + (!base.empty() && base[0] == '/' ? "/" : "\\") + std::string(name);
}

std::string LittleEndian32(int32_t value) {
  std::string bytes;
  // Sets a 4-byte kInt32 field at offset 0 of an empty string, so the result is just that field's
  // four bytes.
  SetIntField(bytes, FieldSpec{"", 0, 4, FieldKind::kInt32}, value);
  return bytes;
}

}  // namespace

DbGroupRecord MakeGroup(std::string_view group_type, std::string_view code) {
  DbGroupRecord group;
  group.SetText(DbGroupRecordLayout::kGroupType, group_type);
  group.SetText(DbGroupRecordLayout::kGroup, code);
  return group;
}

DatabaseRecord MakeDatabase(std::string_view name, std::string_view path, std::string_view group,
                            int16_t cd_rom, int16_t validate_hatch) {
  DatabaseRecord database;
  database.SetText(DatabaseRecordLayout::kName, name);
  database.SetText(DatabaseRecordLayout::kPath, path);
  database.SetText(DatabaseRecordLayout::kGroup, group);
  database.SetInt(DatabaseRecordLayout::kCdRom, cd_rom);
  database.SetInt(DatabaseRecordLayout::kValidateHatch, validate_hatch);
  return database;
}

FileRecord MakeFileRecord(std::string_view file_name, std::string_view short_desc) {
  FileRecord record;
  // Every record made here carries 1 in these two fields besides the name and description.
  record.SetInt(FileRecordLayout::kInt32At0, 1);
  record.SetInt(FileRecordLayout::kInt16At248, 1);
  record.SetText(FileRecordLayout::kFileName, file_name);
  record.SetText(FileRecordLayout::kShortDesc, short_desc);
  return record;
}

UserRecord MakeUser(std::string_view name) {
  UserRecord user;
  user.SetText(UserRecordLayout::kUserName, name);
  return user;
}

FileDatabaseBytes PackFileDatabase(std::vector<FileEntry> entries) {
  FileDatabaseBytes bytes;
  for (FileEntry& entry : entries) {
    // Offsets are 1-based: with descriptions of 5, 3 and 2 bytes, the records get offsets 1, 6 and
    // 9, and the store ends up 10 bytes long.
    entry.record.SetInt(FileRecordLayout::kDescOffset,
                        static_cast<int32_t>(bytes.store.size() + 1));
    entry.record.SetInt(FileRecordLayout::kDescLength,
                        static_cast<int32_t>(entry.description.size()));
    bytes.records += entry.record.bytes();
    bytes.store += entry.description;
  }
  return bytes;
}

std::vector<FileEntry> ReadFileDatabase(const std::string& records_path,
                                        const std::string& store_path) {
  std::string records = ReadBytes(records_path);
  // A missing store reads as empty, so every record then comes back with an empty description.
  std::string store = Exists(store_path) ? ReadBytes(store_path) : "";
  std::vector<FileEntry> entries;
  // A trailing piece shorter than one record is ignored.
  for (size_t at = 0; at + FileRecord::kSize <= records.size(); at += FileRecord::kSize) {
    FileEntry entry{FileRecord::FromBytes(std::string_view(records).substr(at, FileRecord::kSize)),
                    ""};
    int64_t offset = entry.record.Int(FileRecordLayout::kDescOffset);
    int64_t length = entry.record.Int(FileRecordLayout::kDescLength);
    // An offset or length below 1, or an offset past the store's end, leaves the description
    // empty. substr clips a length that runs past the end: offset 4 and length 10 over a 6-byte
    // store give bytes 3 to 5.
    if (offset >= 1 && length >= 1 && static_cast<size_t>(offset - 1) < store.size()) {
      entry.description =
          store.substr(static_cast<size_t>(offset - 1), static_cast<size_t>(length));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

BoardWriter::BoardWriter(std::string root, std::string root_as_board)
    : root_(std::move(root)), root_as_board_(root_as_board.empty() ? root_ : root_as_board) {
  sys_paths_.HomePath = Join(root_as_board_, DirName(BoardDir::kHome));
  sys_paths_.DataPath = Join(root_as_board_, DirName(BoardDir::kData));
  sys_paths_.TextPath = Join(root_as_board_, DirName(BoardDir::kText));
  sys_paths_.TempPath = Join(root_as_board_, DirName(BoardDir::kTemp));
  sys_paths_.FileDbPath = Join(root_as_board_, DirName(BoardDir::kFileDb));
  sys_paths_.ScratchPath = Join(root_as_board_, DirName(BoardDir::kScratch));
  for (const std::string* path :
       {&sys_paths_.HomePath, &sys_paths_.DataPath, &sys_paths_.TextPath, &sys_paths_.TempPath,
        &sys_paths_.FileDbPath, &sys_paths_.ScratchPath}) {
    // SCRATCH is the longest name and sets the limit: a root of up to 32 characters fits (32 + 1 +
    // 7 = 40), while 33 throws.
    if (path->size() > kSysPathsFieldWidth) {
      throw std::runtime_error("board path too long for SYSPATHS.CFG: " + *path);
    }
  }
}

std::string BoardWriter::Path(BoardDir dir, std::string_view name) const {
  // Always built on root_ with "/", never on root_as_board_, so this is where the test process
  // itself writes.
  return root_ + "/" + DirName(dir) + "/" + std::string(name);
}

std::string BoardWriter::RootPath(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

std::string BoardWriter::BoardPath(std::string_view relative) const {
  return Join(root_as_board_, relative);
}

void BoardWriter::WriteFile(BoardDir dir, std::string_view name, const std::string& bytes) const {
  WriteBytes(Path(dir, name), bytes);
}

void BoardWriter::WriteSysPaths() const {
  WriteFile(BoardDir::kHome, "SYSPATHS.CFG", EncodeSysPaths(sys_paths_));
}

void BoardWriter::WriteGroups(const std::vector<DbGroupRecord>& groups) const {
  WriteFile(BoardDir::kHome, kDbGroupFileName, RecordFileBytes(groups));
}

void BoardWriter::WriteDatabases(const std::vector<DatabaseRecord>& databases) const {
  WriteFile(BoardDir::kHome, kDatabaseFileName, RecordFileBytes(databases));
}

void BoardWriter::WriteUsers(const std::vector<UserRecord>& users) const {
  WriteFile(BoardDir::kData, kUserFileName, RecordFileBytes(users));
}

void BoardWriter::WriteNetFile(int network, std::string_view text) const {
  WriteFile(BoardDir::kData, "NET." + std::to_string(network), std::string(text));
}

void BoardWriter::WriteSeqNum(int32_t last_number) const {
  WriteFile(BoardDir::kData, kSeqNumFileName, LittleEndian32(last_number));
}

void BoardWriter::WriteStatistics(int32_t counter_at_52, int32_t counter_at_56) const {
  std::string block(kStatBlockSize, '\0');
  // A 32-byte cycle from 0xA0 to 0xBF, so no byte is zero; byte 33, for example, is 0xA1.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(0xA0 + i % 32);
  // Only bytes 52 to 59 take the counters; every other byte keeps the pattern.
  block.replace(52, 4, LittleEndian32(counter_at_52));
  block.replace(56, 4, LittleEndian32(counter_at_56));
  WriteFile(BoardDir::kData, "STATKELB.DAT", block);
}

void BoardWriter::WriteFileDatabase(std::string_view name, std::vector<FileEntry> entries) const {
  FileDatabaseBytes bytes = PackFileDatabase(std::move(entries));
  WriteFile(BoardDir::kFileDb, std::string(name) + ".DAT", bytes.records);
  // The .BIN is written even when it is empty, while ReadFileDatabase also accepts a missing one.
  WriteFile(BoardDir::kFileDb, std::string(name) + ".BIN", bytes.store);
}

void BoardWriter::WriteNetMarker(std::string_view name) const {
  // The marker is written with no content.
  WriteFile(BoardDir::kFileDb, std::string(name) + ".NET", "");
}

void BoardWriter::WriteEmptyBoard() const {
  for (BoardDir dir : {BoardDir::kHome, BoardDir::kData, BoardDir::kText, BoardDir::kTemp,
                       BoardDir::kFileDb, BoardDir::kScratch}) {
    // create_directories also makes root_ itself, accepts directories that already exist, and
    // throws std::filesystem::filesystem_error on failure.
    std::filesystem::create_directories(root_ + "/" + DirName(dir));
  }
  // SYSPATHS.CFG goes into HOME, so HOME has to be created before it.
  WriteSysPaths();
}

}  // namespace marlwick::testing_support
