#include "sync/directory_listing.h"

#include "common/board_paths.h"

namespace marlwick {

void DirectoryListing::SetPath(const std::string& directory) {
  path_ = directory;
  Refresh();
}

void DirectoryListing::Refresh() {
  names_.clear();
  index_ = -1;
  std::vector<DirEntry> entries;
  if (!env_.FindFiles(BoardFilePath(path_, "*.*"), SearchFilter{}, &entries).ok()) return;
  names_.reserve(entries.size());
  for (DirEntry& entry : entries) names_.push_back(std::move(entry.name));
}

void DirectoryListing::SetListIndex(int32_t index) {
  index_ = index >= 0 && index < ListCount() ? index : -1;
}

std::string DirectoryListing::List(int32_t index) const {
  return index >= 0 && index < ListCount() ? names_[static_cast<size_t>(index)] : "";
}

}  // namespace marlwick
