#include "sync/directory_listing.h"

#include <algorithm>
#include <string_view>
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
  // by each name's lower-case form, made only for the names that have capitals: the others
  // are their own. A directory without capitals is in order already.
  std::vector<std::string> lowered;
  lowered.reserve(contents.entries().size());  // never moved: the keys point into it
  std::vector<std::pair<std::string_view, const DirEntry*>> keyed;
  for (const DirEntry& entry : contents.entries()) {
    if (!IsListedFile(entry)) continue;
    std::string_view key = entry.name;
    if (HasUpperCase(key)) key = lowered.emplace_back(LowerCase(key));
    keyed.emplace_back(key, &entry);
  }
  auto by_key = [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->name < b.second->name;
  };
  if (!std::is_sorted(keyed.begin(), keyed.end(), by_key)) {
    std::sort(keyed.begin(), keyed.end(), by_key);
  }
  files_.clear();
  files_.reserve(keyed.size());
  for (const auto& [key, entry] : keyed) files_.push_back(entry);
  files_sorted_ = true;
  return files_;
}

bool DirectoryListing::IsListedFile(const DirEntry& entry) {
  const FileAttributes& a = entry.attributes;
  return !a.directory && !a.hidden && !a.system;
}

}  // namespace marlwick
