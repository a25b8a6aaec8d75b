/*
 * Reads fixed-length records from a file opened for shared reading. Open builds the reader, and
 * the constructor gives it a BlockReader that fetches 128 records at a time. Read turns a 1-based
 * record number into a byte offset and asks that block reader for it.
 */
#include "board/record_file.h"

namespace marlwick {
namespace {

constexpr size_t kRecordsPerBlock = 128;

}  // namespace

Status RecordFileReader::Open(Env& env, const std::string& path, size_t record_size,
                              std::optional<RecordFileReader>* reader) {
  // Cleared first, so a failed open leaves no reader behind.
  reader->reset();
  std::unique_ptr<File> file;
  Status s = env.OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting, &file);
  if (s.ok()) reader->emplace(std::move(file), record_size);
  return s;
}

RecordFileReader::RecordFileReader(std::unique_ptr<File> file, size_t record_size)
    : file_(std::move(file)), record_size_(record_size) {
  reader_.emplace(*file_, record_size * kRecordsPerBlock);
}

Status RecordFileReader::Count(int64_t* count) {
  uint64_t size = 0;
  Status s = Size(&size);
  *count = static_cast<int64_t>(size / record_size_);
  return s;
}

Status RecordFileReader::Size(uint64_t* size) {
  *size = 0;
  return file_->Size(size);
}

Status RecordFileReader::Read(int64_t number, std::string* bytes) {
  bytes->clear();
  if (number < 1) return Status::Error(0, "Bad record number");
  // Record 1 starts at byte 0; with 582-byte records, record 3 starts at 2 × 582 = 1164.
  return reader_->Read(static_cast<uint64_t>(number - 1) * record_size_, record_size_, bytes);
}

}  // namespace marlwick
