/*
 * Keeps database record keys for presence checks. Keys of up to twelve bytes go zero-padded into a
 * vector that is sorted on the first Contains, and every other key goes into a hash set.
 * ReadLiveKeys fills a FileKeys from the live records that an append reader holds.
 */
#include "sync/file_keys.h"

#include <algorithm>

namespace marlwick {

FileKeys::Compact FileKeys::Pack(std::string_view key) {
  Compact packed{};
  // Both callers pass only keys of at most kWidth bytes, so the copy stays inside the zero-filled
  // array.
  std::copy(key.begin(), key.end(), packed.begin());
  return packed;
}

void FileKeys::Insert(std::string_view key) {
  // A key with a zero byte would read as a shorter one once packed.
  if (key.size() > kWidth || key.find('\0') != std::string_view::npos || sorted_) {
    // Once the vector is sorted, pushing to it would break the binary search, so later keys go to
    // the set.
    other_.emplace(key);
  } else {
    compact_.push_back(Pack(key));
  }
}

bool FileKeys::Contains(std::string_view key) {
  if (!sorted_) {
    std::sort(compact_.begin(), compact_.end());
    sorted_ = true;
  }
  if (key.size() <= kWidth && key.find('\0') == std::string_view::npos &&
      std::binary_search(compact_.begin(), compact_.end(), Pack(key))) {
    return true;
  }
  // A key with a zero byte or over twelve bytes can only be found here.
  return !other_.empty() && other_.count(std::string(key)) != 0;
}

Status ReadLiveKeys(DatabaseAppend& append, FileKeys* keys) {
  int64_t count = 0;
  Status s = append.LiveRecordCount(&count);
  for (int64_t number = 1; s.ok() && number <= count; ++number) {
    FileRecord record;
    s = append.ReadLiveRecord(number, &record);
    // A key is inserted only when its read succeeded, and an empty key is left out.
    if (std::string key = FileKeyOf(record); s.ok() && !key.empty()) keys->Insert(key);
  }
  return s;
}

}  // namespace marlwick
