#include "sync/directory_listing.h"

#include "common/board_paths.h"

namespace marlwick {

void DirectoryListing::SetPath(const std::string& directory) {
  path_ = directory;
  Refresh();
}

void DirectoryListing::Refresh() {
  index_ = -1;
  if (!env_.FindFiles(BoardFilePath(path_, "*.*"), SearchFilter{}, &entries_).ok()) {
    entries_.clear();
  }
}

void DirectoryListing::SetListIndex(int32_t index) {
  index_ = index >= 0 && index < ListCount() ? index : -1;
}

std::string DirectoryListing::List(int32_t index) const {
  return index >= 0 && index < ListCount() ? entries_[static_cast<size_t>(index)].name : "";
}

std::string DirectoryListing::ShortFileName() const {
  return index_ >= 0 ? entries_[static_cast<size_t>(index_)].short_name : "";
}

}  // namespace marlwick
