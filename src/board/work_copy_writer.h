#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "board/file_record.h"
#include "platform/env.h"

namespace marlwick {

// A database's two work copies open for writing, with the place where the next record and
// the next description go. Both scans write records through it, so that a record always
// points at the bytes written for its description.
class WorkCopyWriter {
 public:
  // Opens the work copies, which must exist, into `writer`: records go after their last
  // whole record, descriptions after their last byte.
  static Status Open(Env& env, const std::string& records_path, const std::string& store_path,
                     std::optional<WorkCopyWriter>* writer);

  // Sets DescOffset to the next position and DescLength to the description's length, writes
  // the record and then the description.
  Status Write(FileRecord& record, std::string_view description);

  // Writes what is still held, then flushes and closes both, the store first. A flushed pair
  // can still be moved back after a crash.
  Status Close();

  WorkCopyWriter(std::unique_ptr<File> records, std::unique_ptr<File> store, uint64_t records_size,
                 uint64_t store_size);

 private:
  // Until Close nothing relies on the work copies (a run that ends before leaves them to be
  // cleared), so records and descriptions are held and written a block at a time.
  static constexpr size_t kHeldBytes = 256 * 1024;

  Status WriteHeld();

  std::unique_ptr<File> records_;
  std::unique_ptr<File> store_;
  uint64_t next_record_ = 0;   // index from 0
  int64_t next_position_ = 1;  // counted from 1
  std::string held_records_;   // they start at the record after those written
  std::string held_store_;     // it starts at the position after those written
  uint64_t held_record_start_ = 0;
  uint64_t held_store_start_ = 0;
};

}  // namespace marlwick
