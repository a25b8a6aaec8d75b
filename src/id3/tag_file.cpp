/*
 * Wraps the layer's File so that any failing Status, the open's included, is thrown as a TagError
 * carrying the source given at construction.
 */
#include "id3/tag_file.h"

#include <utility>

namespace marlwick {

TagFile::TagFile(Env& env, const std::string& path, Access access, std::string source)
    : source_(std::move(source)) {
  // Fails on a missing file, and the throw leaves no object behind.
  Check(env.OpenFileThroughLinks(path, access, Share::kDenyWrite, Disposition::kOpenExisting,
                                 &file_));
}

uint64_t TagFile::Size() {
  uint64_t size = 0;
  Check(file_->Size(&size));
  return size;
}

std::string TagFile::ReadAt(uint64_t offset, size_t n) {
  std::string data;
  Check(file_->ReadAt(offset, n, &data));
  return data;
}

void TagFile::WriteAt(uint64_t offset, std::string_view data) {
  Check(file_->WriteAt(offset, data));
}

void TagFile::Close() { Check(file_->Close()); }

void TagFile::Check(const Status& status) const {
  if (!status.ok()) throw TagErrorFromStatus(status, source_);
}

}  // namespace marlwick
