#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board/block_reader.h"
#include "platform/env.h"

namespace marlwick {

// A board record file opened for reading, shared with the board's own programs: fixed
// record length, no header, records numbered from 1.
class RecordFileReader {
 public:
  // Opens the file at `path` for shared reading into `reader`.
  static Status Open(Env& env, const std::string& path, size_t record_size,
                     std::optional<RecordFileReader>* reader);
  RecordFileReader(std::unique_ptr<File> file, size_t record_size);

  // Whole records in the file as it is now; a last, incomplete record does not count.
  Status Count(int64_t* count);
  // The file's length in bytes now.
  Status Size(uint64_t* size);
  // The bytes of record `number` that the file holds: fewer at a cut end, none beyond it.
  // Records are read ahead a block at a time, so a pass over the file costs few reads; a
  // record comes from the block read last when it lies there.
  Status Read(int64_t number, std::string* bytes);
  // Record `number` through its layout (`Record::FromBytes`): a cut record is padded as the
  // layout pads it.
  template <typename Record>
  Status ReadRecord(int64_t number, Record* record) {
    std::string bytes;
    Status s = Read(number, &bytes);
    *record = Record::FromBytes(bytes);
    return s;
  }

 private:
  std::unique_ptr<File> file_;
  size_t record_size_;
  std::optional<BlockReader> reader_;
};

}  // namespace marlwick
