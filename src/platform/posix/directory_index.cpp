#include "platform/posix/directory_index.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/change_window.h"
#include "platform/short_names.h"

namespace marlwick::posix {
namespace {

// The cache holds whole directories up to a number of entries in all (some 30 MB), so that a
// board's database directories, each read by the database scan, are mostly still at hand for
// the directory scan; and up to a number of directories, so that many small ones do not
// make the look-up of the least recently used slow.
constexpr size_t kMaxCachedEntries = 1 << 18;
constexpr size_t kMaxCachedDirectories = 1024;

int64_t Nanoseconds(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

DirectoryStamps DirectoryStamps::Of(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

bool DirectoryStamps::Coarse() const {
  return WholeSeconds(modified_ns) && WholeSeconds(changed_ns);
}

bool StampsMayHideAChange(const DirectoryStamps& stamps, int64_t read_ns) {
  return TimeMayHideAChange(std::max(stamps.modified_ns, stamps.changed_ns), stamps.Coarse(),
                            read_ns);
}

std::optional<DirectoryIndex::Index> DirectoryIndex::Build(const std::string& directory,
                                                           const struct stat& st, int* read_error) {
  // The stamps are taken before the reading: a change during it moves them, so the next
  // look-up reads again.
  Index index;
  index.stamps = DirectoryStamps::Of(st);

  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) {
    *read_error = errno;
    return std::nullopt;
  }
  std::vector<Entry> read;
  while (dirent* d = readdir(dir.get())) {
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    Entry entry;
    entry.name = name;
    entry.kind = d->d_type == DT_REG   ? Kind::kFile
                 : d->d_type == DT_DIR ? Kind::kDirectory
                                       : Kind::kOther;
    read.push_back(std::move(entry));
  }
  // Sorted by number, each entry then moved once into place.
  std::vector<uint32_t> order(read.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&read](uint32_t a, uint32_t b) { return read[a].name < read[b].name; });
  std::vector<Entry> entries;
  entries.reserve(read.size());
  for (uint32_t i : order) entries.push_back(std::move(read[i]));

  AssignMissingShortNames(entries);
  index.entries = std::make_shared<const std::vector<Entry>>(std::move(entries));
  return index;
}

DirectoryIndex::Index* DirectoryIndex::Current(const std::string& directory, bool force_if_recent,
                                               int* read_error, bool* built) {
  if (built != nullptr) *built = false;
  // The time of a reading is taken before the stat its stamps come from, never after.
  int64_t now = WallClockNs();
  struct stat st {};
  int stated = stat(directory.c_str(), &st);
  if (stated != 0 || !S_ISDIR(st.st_mode)) {
    *read_error = stated != 0 ? errno : ENOTDIR;
    Forget(directory);
    return nullptr;
  }
  auto it = indexes_.find(directory);
  bool fresh = it != indexes_.end() && it->second.stamps == DirectoryStamps::Of(st);
  if (fresh && force_if_recent && StampsMayHideAChange(it->second.stamps, it->second.built_ns)) {
    fresh = false;
  }
  if (fresh) {
    it->second.last_used = ++uses_;
    return &it->second;
  }

  Forget(directory);
  std::optional<Index> read = Build(directory, st, read_error);
  if (!read) return nullptr;
  read->built_ns = now;
  if (built != nullptr) *built = true;
  size_t entries = read->entries->size();
  // The least recently used go first; a directory larger than the whole allowance is still
  // kept, alone.
  while (!indexes_.empty() && (indexes_.size() >= kMaxCachedDirectories ||
                               cached_entries_ + entries > kMaxCachedEntries)) {
    auto oldest = std::min_element(indexes_.begin(), indexes_.end(), [](auto& a, auto& b) {
      return a.second.last_used < b.second.last_used;
    });
    Forget(oldest->first);
  }
  Index& slot = indexes_[directory];
  slot = std::move(*read);
  slot.last_used = ++uses_;
  cached_entries_ += entries;
  return &slot;
}

void DirectoryIndex::Forget(const std::string& directory) {
  auto it = indexes_.find(directory);
  if (it == indexes_.end()) return;
  cached_entries_ -= it->second.entries->size();
  indexes_.erase(it);
}

std::optional<DirectoryIndex::Entry> DirectoryIndex::Lookup(const std::string& directory,
                                                            const std::string& component,
                                                            int* read_error) {
  int ignored = 0;
  if (read_error == nullptr) read_error = &ignored;
  std::lock_guard<std::mutex> lock(mutex_);
  for (bool force : {false, true}) {
    bool built = false;
    Index* index = Current(directory, force, read_error, &built);
    if (index == nullptr) return std::nullopt;
    const std::vector<Entry>& entries = *index->entries;
    if (!index->lookup) index->lookup.emplace(entries);
    if (const Entry* found = index->lookup->Find(entries, component)) return *found;
    // A reading made just now holds what there is: reading again at once tells nothing new.
    if (built) break;
  }
  return std::nullopt;
}

std::shared_ptr<const std::vector<DirectoryIndex::Entry>> DirectoryIndex::Entries(
    const std::string& directory, int* read_error) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Index* index = Current(directory, false, read_error);
  if (index == nullptr) return nullptr;
  return index->entries;
}

}  // namespace marlwick::posix
