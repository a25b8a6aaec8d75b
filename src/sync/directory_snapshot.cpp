#include "sync/directory_snapshot.h"

#include <algorithm>

#include "common/board_paths.h"
#include "platform/text_encoding.h"

namespace marlwick {

DirectorySnapshot::DirectorySnapshot(Env& env, const std::string& directory) {
  SearchFilter everything;
  everything.hidden = everything.system = everything.directories = true;
  if (!env.FindFiles(BoardFilePath(directory, "*.*"), everything, &entries_).ok()) {
    entries_.clear();
  }
  // The entries come in byte order of names, so the first one kept for a key is the first in
  // byte order.
  for (size_t i = 0; i < entries_.size(); ++i) {
    by_upper_name_.emplace(UpperCase(entries_[i].name), i);
    by_upper_short_name_.emplace(UpperCase(entries_[i].short_name), i);
  }
}

const DirEntry* DirectorySnapshot::Find(const std::string& name) const {
  auto exact = std::lower_bound(
      entries_.begin(), entries_.end(), name,
      [](const DirEntry& entry, const std::string& wanted) { return entry.name < wanted; });
  if (exact != entries_.end() && exact->name == name) return &*exact;
  std::string upper = UpperCase(name);
  for (const auto* index : {&by_upper_name_, &by_upper_short_name_}) {
    if (auto it = index->find(upper); it != index->end()) return &entries_[it->second];
  }
  return nullptr;
}

}  // namespace marlwick
