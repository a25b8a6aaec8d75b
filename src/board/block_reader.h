#pragma once

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace marlwick {

// Reads a file through a window of at least one block, so that a pass going forward through
// the file costs one read per block rather than one per item. What it hands out comes from
// the window when it lies there; the file is not read again for it.
class BlockReader {
 public:
  BlockReader(File& file, size_t block_size) : file_(file), block_size_(block_size) {}

  // `n` bytes at `offset`, fewer at the end of the file.
  Status Read(uint64_t offset, size_t n, std::string* bytes);

 private:
  File& file_;
  size_t block_size_;
  uint64_t window_start_ = 0;
  std::string window_;
};

}  // namespace marlwick
