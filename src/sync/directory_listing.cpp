#include "sync/directory_listing.h"

#include "common/board_paths.h"

namespace marlwick {

void DirectoryListing::SetPath(const std::string& directory) {
  path_ = directory;
  Refresh();
}

void DirectoryListing::Refresh() {
  stale_ = true;
  pending_index_ = -1;
}

void DirectoryListing::ReadIfStale() const {
  if (!stale_) return;
  stale_ = false;
  SearchFilter ordinary_files;
  ordinary_files.details = false;  // the list holds names only
  if (!env_.FindFiles(BoardFilePath(path_, "*.*"), ordinary_files, &entries_).ok()) {
    entries_.clear();
  }
  index_ = pending_index_ >= 0 && pending_index_ < ListCount() ? pending_index_ : -1;
}

int32_t DirectoryListing::ListCount() const {
  ReadIfStale();
  return static_cast<int32_t>(entries_.size());
}

int32_t DirectoryListing::ListIndex() const {
  ReadIfStale();
  return index_;
}

void DirectoryListing::SetListIndex(int32_t index) {
  if (stale_) {
    pending_index_ = index;
    return;
  }
  index_ = index >= 0 && index < ListCount() ? index : -1;
}

std::string DirectoryListing::List(int32_t index) const {
  return index >= 0 && index < ListCount() ? entries_[static_cast<size_t>(index)].name : "";
}

std::string DirectoryListing::FileName() const { return List(ListIndex()); }

std::string DirectoryListing::ShortFileName() const {
  int32_t index = ListIndex();
  return index >= 0 ? entries_[static_cast<size_t>(index)].short_name : "";
}

}  // namespace marlwick
