#include "board/record_file.h"

#include "common/trap.h"

namespace marlwick {
namespace {

constexpr size_t kRecordsPerBlock = 128;

}  // namespace

RecordFileReader::RecordFileReader(Env& env, const std::string& path, size_t record_size)
    : record_size_(record_size) {
  ThrowIfFailed(
      env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file_));
  reader_.emplace(*file_, record_size * kRecordsPerBlock);
}

int64_t RecordFileReader::Count() { return static_cast<int64_t>(Size() / record_size_); }

uint64_t RecordFileReader::Size() {
  uint64_t size = 0;
  ThrowIfFailed(file_->Size(&size));
  return size;
}

std::string RecordFileReader::Read(int64_t number) {
  if (number < 1) throw ProcedureFailure("Bad record number");
  return reader_->Read(static_cast<uint64_t>(number - 1) * record_size_, record_size_);
}

}  // namespace marlwick
