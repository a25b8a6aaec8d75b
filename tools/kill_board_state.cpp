/*
 * Reads a board laid out by the board writer into the BoardState that the kill test compares.
 * ReadBoardState takes each NAME.DAT in FILEDB and reads it with its NAME.BIN store, swapping in
 * the TEMP work copies when a complete move marker names them. It then counts both spools, reads
 * two statistics words, lists FILEDB and TEMP, and collects the journal's outstanding removals.
 * ReadDatabase and CountSpool also record whether the records, description pointers and spool
 * entries are whole rather than cut short.
 */
#include "kill_board_state.h"

#include <filesystem>
#include <string_view>

#include "board/file_record.h"
#include "board/marker_formats.h"
#include "board/removal_journal.h"
#include "common/text.h"
#include "support/board_writer.h"
#include "support/temp_dir.h"

namespace marlwick::kill_test {
namespace {

using F = FileRecordLayout;
using testing_support::BoardDir;
using testing_support::BoardWriter;
using testing_support::Exists;
using testing_support::ReadBytes;

DatabaseState ReadDatabase(const std::string& records_path, const std::string& store_path) {
  DatabaseState state;
  // A file cut off partway through a record fails this test, but the records that ReadFileDatabase
  // returns are still listed.
  state.whole_records = std::filesystem::file_size(records_path) % FileRecord::kSize == 0;
  int64_t store_size = Exists(store_path) ? std::filesystem::file_size(store_path) : 0;
  for (testing_support::FileEntry& entry :
       testing_support::ReadFileDatabase(records_path, store_path)) {
    int64_t offset = entry.record.Int(F::kDescOffset);
    int64_t length = entry.record.Int(F::kDescLength);
    // Offsets are 1-based: offset 1 with length 10 needs a store of at least 10 bytes (1 - 1 +
    // 10). A record with a zero offset or zero length has no description and counts as inside the
    // store.
    bool pointed = offset >= 1 && length >= 1;
    state.files.push_back({Trim(entry.record.Text(F::kFileName)), std::move(entry.description),
                           !pointed || offset - 1 + length <= store_size});
  }
  return state;
}

// Entries are a record followed by the DescLength bytes of its description.
void CountSpool(const std::string& path, const std::string& spool_name, BoardState& state) {
  if (!Exists(path)) return;
  std::string bytes = ReadBytes(path);
  size_t at = 0;
  while (at < bytes.size()) {
    // A trailing fragment shorter than a record stops the scan. Entries already counted stay in
    // `spooled`.
    if (bytes.size() - at < FileRecord::kSize) {
      state.spools_whole = false;
      return;
    }
    FileRecord record =
        FileRecord::FromBytes(std::string_view(bytes).substr(at, FileRecord::kSize));
    // A negative DescLength is read as zero, so `at` never moves backwards.
    int64_t length = std::max<int32_t>(record.Int(F::kDescLength), 0);
    at += FileRecord::kSize;
    if (static_cast<int64_t>(bytes.size() - at) < length) {
      state.spools_whole = false;
      return;
    }
    at += static_cast<size_t>(length);
    // The key looks like "SPOOL.NET NETFILES/NF000001.TXT". Repeated entries raise the same count.
    ++state.spooled[spool_name + " " + Trim(record.Text(F::kDbName)) + "/" +
                    Trim(record.Text(F::kFileName))];
  }
}

void ListFiles(const std::string& directory, const std::string& label, BoardState& state) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    state.work_files.insert(label + "/" + entry.path().filename().string());
  }
}

}  // namespace

BoardState ReadBoardState(const std::string& root) {
  BoardWriter board(root, "C:\\BBS");
  BoardState state;
  std::string filedb = board.Path(BoardDir::kFileDb, "");
  for (const auto& entry : std::filesystem::directory_iterator(filedb)) {
    std::string name = entry.path().filename().string();
    // This skips a bare ".DAT", hidden names, and any name whose last four characters are not
    // exactly ".DAT", which is case-sensitive.
    if (name.size() <= 4 || name[0] == '.' || name.substr(name.size() - 4) != ".DAT") continue;
    std::string database = name.substr(0, name.size() - 4);
    std::string records = entry.path().string();
    std::string store = board.Path(BoardDir::kFileDb, database + ".BIN");
    // A run killed inside its swap left the marker: the next probe puts the work copies it
    // names in place before anything else reads the pair.
    std::string marker_path = board.Path(BoardDir::kTemp, database + ".MOV");
    MoveMarker marker;
    // A marker that is missing, unparsable or incomplete leaves the live pair to be read.
    bool pending = Exists(marker_path) &&
                   ParseMoveMarker(ReadBytes(marker_path), database, &marker) && marker.complete;
    if (pending) {
      for (const std::string& file : marker.files) {
        std::string work = board.Path(BoardDir::kTemp, file);
        // When a named work copy is absent, the live file stays in use for that half of the pair.
        if (!Exists(work)) continue;
        if (file == database + ".DAT") records = work;
        if (file == database + ".BIN") store = work;
      }
    }
    state.databases[database] = ReadDatabase(records, store);
    state.databases[database].swap_pending = pending;
  }
  CountSpool(board.Path(BoardDir::kData, "SPOOL.NET"), "SPOOL.NET", state);
  CountSpool(board.Path(BoardDir::kData, "VALIDATE.0"), "VALIDATE.0", state);
  std::string statistics = ReadBytes(board.Path(BoardDir::kData, "STATKELB.DAT"));
  for (size_t i = 0; i < state.statistics.size(); ++i) {
    state.statistics[i] = GetIntField(statistics, FieldSpec{"", 52 + 4 * i, 4, FieldKind::kInt32});
  }
  ListFiles(filedb, "FILEDB", state);
  ListFiles(board.Path(BoardDir::kTemp, ""), "TEMP", state);
  std::string journal = board.Path(BoardDir::kHome, kJournalName);
  if (Exists(journal)) {
    // Only removals the journal still holds as outstanding are listed, each keyed by database and
    // FileKeyOf of its record.
    for (const JournalRemoval& removal : OutstandingRemovals(DecodeJournal(ReadBytes(journal)))) {
      state.journalled.insert(removal.database + "/" + FileKeyOf(removal.record));
    }
  }
  return state;
}

}  // namespace marlwick::kill_test
