/*
 * Serves reads from a cached window, refilling it at the requested offset with at least one block
 * whenever a request falls outside.
 */
#include "board/block_reader.h"

#include <algorithm>

namespace marlwick {

Status BlockReader::Read(uint64_t offset, size_t n, std::string* bytes) {
  bytes->clear();
  bool inside = offset >= window_start_ && offset + n <= window_start_ + window_.size();
  if (!inside) {
    window_start_ = offset;
    Status s = file_.ReadAt(offset, std::max(n, block_size_), &window_);
    if (!s.ok()) {
      window_.clear();
      return s;
    }
  }
  uint64_t at = offset - window_start_;
  // Past the file's end the window is short, so bytes stays empty.
  if (at < window_.size()) *bytes = window_.substr(at, n);
  return Status::OK();
}

}  // namespace marlwick
