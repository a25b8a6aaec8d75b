#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/name_lookup.h"

namespace marlwick::posix {

// What a directory's own stat tells of its contents: any entry made, removed or renamed moves
// the change and modification times (and mostly the size), and a replaced directory has
// another inode.
struct DirectoryStamps {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;

  static DirectoryStamps Of(const struct stat& st);
  bool operator==(const DirectoryStamps&) const = default;
  // Whole seconds in both times: a file system that keeps no finer times (FAT, SMB shares,
  // old ext). Told from one reading of the directory.
  bool Coarse() const;
};

// Whether a directory read at `read_ns` (wall clock) with `stamps` could have changed since
// without its stamps moving: a change within the timestamps' granularity of the last one
// may be given the same times.
bool StampsMayHideAChange(const DirectoryStamps& stamps, int64_t read_ns);

// Per-directory index of stored names and their short aliases, so that a board name (upper
// case, perhaps an 8.3 alias) finds its file on a case-sensitive disk without reading the
// whole directory each time. An index is renewed when its directory changes.
class DirectoryIndex {
 public:
  // Kinds of entry that readdir can tell without a stat.
  enum class Kind : unsigned char { kFile, kDirectory, kOther };

  struct Entry {
    std::string name;
    std::string short_name;
    Kind kind = Kind::kOther;  // kOther: links, devices, and what readdir left unknown
  };

  // The entry that `component` denotes in `directory` (a POSIX path): the one stored under
  // that exact name, else the first in byte order whose name equals it without regard to
  // case, else the one whose short name equals it without regard to case. A miss reads the
  // directory again once when a recent change may hide the entry. When the directory cannot
  // be read, `read_error` (if given) gets the system's error number.
  std::optional<Entry> Lookup(const std::string& directory, const std::string& component,
                              int* read_error = nullptr);
  // Every entry of the directory in byte order of names, as one reading left them (shared,
  // never changed); nullptr, with `read_error` set, when it cannot be read.
  std::shared_ptr<const std::vector<Entry>> Entries(const std::string& directory, int* read_error);

 private:
  struct Index {
    DirectoryStamps stamps;
    int64_t built_ns = 0;
    uint64_t last_used = 0;
    std::shared_ptr<const std::vector<Entry>> entries;  // byte order of names
    // Made at the first look-up that needs it: a directory that is only listed never needs
    // one.
    std::optional<NameLookup<Entry>> lookup;
  };

  // Returns the current index of the directory, rebuilding it when the directory changed
  // (or, with `force`, when it changed so recently that a timestamp could hide a change).
  // `built` tells whether this call read the directory.
  Index* Current(const std::string& directory, bool force_if_recent, int* read_error,
                 bool* built = nullptr);
  static std::optional<Index> Build(const std::string& directory, const struct stat& st,
                                    int* read_error);
  void Forget(const std::string& directory);

  std::mutex mutex_;
  uint64_t uses_ = 0;
  // The directories used last; the least recently used go when the cache is full, so memory
  // stays bounded on a board of any size.
  std::unordered_map<std::string, Index> indexes_;
  size_t cached_entries_ = 0;
};

}  // namespace marlwick::posix
