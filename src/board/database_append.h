#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "board/file_database.h"
#include "board/file_record.h"
#include "board/record_file.h"
#include "board/work_copy_writer.h"

namespace marlwick {

// The directory scan's additions to one database: new records go after the existing ones in
// a work copy of NAME.DAT, their descriptions after the last byte of a work copy of NAME.BIN,
// and the work copies then replace the live files. A failure before Finish() leaves the live
// files as they were.
class DatabaseAppend {
 public:
  explicit DatabaseAppend(FileDatabase& database) : database_(database) {}

  // Clears the database's work copies, creates a missing live NAME.DAT or NAME.BIN as an
  // empty file and opens the live NAME.DAT for shared reading. The work copies are made at
  // the first Append, so that a database that gains nothing is left exactly as it is and the
  // board's changes to it meanwhile survive.
  Status Start();

  // The live pair's stamps, read before the live NAME.DAT was opened (zero: not read).
  const LivePairStamps& read_stamps() const { return read_stamps_; }

  // Whole records of the live NAME.DAT as it is now.
  Status LiveRecordCount(int64_t* count) { return live_records_->Count(count); }
  Status ReadLiveRecord(int64_t number, FileRecord* record);

  // Writes the record after the last whole record of the work NAME.DAT (a cut last record is
  // overwritten, so the file stays whole records) and the description after the last byte of
  // the work NAME.BIN; DescOffset and DescLength are set to where and what was written.
  Status Append(FileRecord& record, std::string_view description);

  // Closes the files and, when anything was appended, moves the work copies back and then
  // hatches `hatch` (see FileDatabase::MoveBack). Status::changed() when the board changed
  // the pair meanwhile: nothing was replaced.
  Status Finish(const PendingHatch& hatch = {});

 private:
  Status StartWorkCopies();

  FileDatabase& database_;
  LivePairStamps read_stamps_;
  std::optional<RecordFileReader> live_records_;
  std::optional<WorkCopyWriter> work_;
};

}  // namespace marlwick
