#include "board/record_file.h"

#include "common/trap.h"

namespace marlwick {

RecordFileReader::RecordFileReader(Env& env, const std::string& path, size_t record_size)
    : record_size_(record_size) {
  ThrowIfFailed(
      env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file_));
}

int64_t RecordFileReader::Count() {
  uint64_t size = 0;
  ThrowIfFailed(file_->Size(&size));
  return static_cast<int64_t>(size / record_size_);
}

std::string RecordFileReader::Read(int64_t number) {
  if (number < 1) throw ProcedureFailure("Bad record number");
  std::string bytes;
  ThrowIfFailed(
      file_->ReadAt(static_cast<uint64_t>(number - 1) * record_size_, record_size_, &bytes));
  return bytes;
}

}  // namespace marlwick
