#include "sync/directory_listing.h"

#include <algorithm>
#include <utility>

#include "common/trap.h"
#include "platform/text_encoding.h"

namespace marlwick {

void DirectoryListing::SetPath(const std::string& directory) {
  path_ = directory;
  read_ = Read::kNot;
  contents_ = DirectoryContents();
  files_sorted_ = false;
  files_.clear();
}

const DirectoryContents& DirectoryListing::Contents(bool details) {
  Read wanted = details ? Read::kDetails : Read::kKinds;
  if (read_ < wanted) {
    // A directory that cannot be read is not an empty one: its database must keep its
    // records and gain nothing from it.
    ThrowIfFailed(DirectoryContents::Read(env_, path_, details, &contents_));
    read_ = wanted;
    // A new reading holds new entries; the order is taken again from them.
    files_sorted_ = false;
  }
  return contents_;
}

const std::vector<const DirEntry*>& DirectoryListing::Files() {
  const DirectoryContents& contents = Contents(false);
  if (files_sorted_) return files_;
  // The contents stay in byte order: their look-up relies on it. Only this list is sorted,
  // each name's folded form taken once.
  std::vector<std::pair<std::string, const DirEntry*>> keyed;
  for (const DirEntry& entry : contents.entries()) {
    if (IsListedFile(entry)) keyed.emplace_back(LowerCase(entry.name), &entry);
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->name < b.second->name;
  });
  files_.clear();
  for (const auto& [key, entry] : keyed) files_.push_back(entry);
  files_sorted_ = true;
  return files_;
}

bool DirectoryListing::IsListedFile(const DirEntry& entry) {
  const FileAttributes& a = entry.attributes;
  return !a.directory && !a.hidden && !a.system;
}

}  // namespace marlwick
