#include "board/block_reader.h"

#include <algorithm>

#include "common/trap.h"

namespace marlwick {

std::string BlockReader::Read(uint64_t offset, size_t n) {
  bool inside = offset >= window_start_ && offset + n <= window_start_ + window_.size();
  if (!inside) {
    window_start_ = offset;
    ThrowIfFailed(file_.ReadAt(offset, std::max(n, block_size_), &window_));
  }
  uint64_t at = offset - window_start_;
  return at < window_.size() ? window_.substr(at, n) : std::string();
}

}  // namespace marlwick
