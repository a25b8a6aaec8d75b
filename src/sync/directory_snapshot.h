#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/env.h"

namespace marlwick {

// Every entry of one directory, read once: a database's records are checked against it
// instead of each asking the file system, so a scan costs one listing per directory rather
// than a look-up per record.
class DirectorySnapshot {
 public:
  // An unreadable directory gives an empty snapshot.
  DirectorySnapshot(Env& env, const std::string& directory);

  // The entry a plain file name denotes, as a look-up of the path would find it: the exact
  // name, else the first equal without regard to case, else the one with that short name.
  const DirEntry* Find(const std::string& name) const;

 private:
  std::vector<DirEntry> entries_;  // byte order of names
  std::unordered_map<std::string, size_t> by_upper_name_;
  std::unordered_map<std::string, size_t> by_upper_short_name_;
};

}  // namespace marlwick
