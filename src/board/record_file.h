#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"

namespace marlwick {

// A board record file opened for reading, shared with the board's own programs: fixed
// record length, no header, records numbered from 1.
class RecordFileReader {
 public:
  // Throws ProcedureFailure when the file cannot be opened.
  RecordFileReader(Env& env, const std::string& path, size_t record_size);

  // Whole records in the file as it is now; a last, incomplete record does not count.
  int64_t Count();
  // The bytes of record `number` that the file holds: fewer at a cut end, none beyond it.
  std::string Read(int64_t number);

 private:
  std::unique_ptr<File> file_;
  size_t record_size_;
};

}  // namespace marlwick
