#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/block_reader.h"
#include "board/file_database.h"
#include "board/file_record.h"
#include "board/record_file.h"
#include "board/work_copy_writer.h"

namespace marlwick {

// The database scan's rebuild of one database: the records it keeps are written one after
// the other into fresh work copies, each description packed right after the previous one,
// and the work copies then replace the live files. A failure before Finish() leaves the live
// files as they were (the work copies stay behind until the next scan clears them).
//
// As long as every kept record comes out byte for byte as the live record at its place, with
// its description where it already lies, nothing is written: the work copies are made at the
// first difference, from the live files' unchanged beginning. A database that comes out
// unchanged is left exactly as it is, and the board's changes to it meanwhile survive.
class DatabaseRebuild {
 public:
  explicit DatabaseRebuild(FileDatabase& database) : database_(database) {}

  // Clears the database's work copies and opens the live NAME.DAT and NAME.BIN for shared
  // reading (a missing NAME.BIN counts as an empty store).
  Status Start();

  // Whole records of the live NAME.DAT when the rebuild began.
  int64_t RecordCount() const { return record_count_; }
  Status ReadRecord(int64_t number, FileRecord* record);

  // The DescLength bytes from DescOffset (counted from 1) of the live store: empty when
  // DescOffset or DescLength is below 1, only the bytes that exist where it reaches past the
  // store's end.
  Status ReadDescription(const FileRecord& record, std::string* description);

  // Writes a kept record after those kept before it and its description right after theirs.
  // The record's DescOffset becomes the description's position and its DescLength the
  // number of bytes written, so that the rebuilt store always matches its records.
  Status Keep(FileRecord& record, std::string_view description);

  // Flushes and closes the four files, then moves the work copies back (see
  // FileDatabase::MoveBack). A pair the board changed meanwhile is not replaced:
  // Status::changed().
  Status Finish(const PendingHatch& hatch = {});
  // After Finish: every record was kept as it was and nothing was written.
  bool LeftAsItWas() const { return left_as_it_was_; }
  // The live pair's stamps, read before the rebuild opened it.
  const LivePairStamps& read_stamps() const { return read_stamps_; }

 private:
  // Makes the work copies from the records kept so far, which equal the live ones, and the
  // store bytes they point to.
  Status StartWorkCopies();

  FileDatabase& database_;
  LivePairStamps read_stamps_;
  std::optional<RecordFileReader> live_records_;
  std::unique_ptr<File> live_store_;  // null when there is no store
  std::optional<BlockReader> store_reader_;
  uint64_t live_store_size_ = 0;
  std::optional<WorkCopyWriter> work_;  // empty until the first difference
  int64_t record_count_ = 0;
  int64_t kept_ = 0;           // records kept so far
  int64_t next_position_ = 1;  // where the next kept description goes, from 1
  bool left_as_it_was_ = false;
};

}  // namespace marlwick
