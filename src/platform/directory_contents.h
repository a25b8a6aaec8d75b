#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/name_lookup.h"

namespace marlwick {

// One directory as it was read at one moment: every entry, hidden and system files and
// subdirectories too, in byte order of names, and the look-up by which a board name finds
// its entry. A scan asks this instead of the file system for each of its names, so that a
// directory costs one reading however many records name its files.
class DirectoryContents {
 public:
  DirectoryContents() = default;
  // `entries` in byte order of names.
  explicit DirectoryContents(std::vector<DirEntry> entries);

  // Reads `directory`. Without `details` only the kinds of the entries are known (see
  // SearchFilter). An error leaves `contents` empty.
  static Status Read(Env& env, const std::string& directory, bool details,
                     DirectoryContents* contents);

  const std::vector<DirEntry>& entries() const { return entries_; }
  // The entry a plain name (no separator, no wildcard) denotes; nullptr for none. The first
  // call makes the look-up: a reading that is only listed never needs one.
  const DirEntry* Find(const std::string& name) const;

 private:
  std::vector<DirEntry> entries_;
  mutable std::optional<NameLookup<DirEntry>> lookup_;
};

}  // namespace marlwick
