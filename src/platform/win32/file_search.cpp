/*
 * Lists and searches directories through the Find API and turns find data into the board's entry
 * attributes. ListDirectory reads a whole directory, sorts it by name and fills in short names.
 * FindMatching and ResolveAlias build on it: they split a path with DirectoryPart and NamePart and
 * match the last component by wildcards or by a name lookup. AttributesFromFindData derives the
 * change stamp and whether it has settled from the last write time.
 */
#include "platform/win32/file_search.h"

#include <algorithm>

#include "platform/change_window.h"
#include "platform/fnv1a.h"
#include "platform/name_lookup.h"
#include "platform/path_rules.h"
#include "platform/short_names.h"
#include "platform/win32/win32_errors.h"

namespace marlwick::win32 {
namespace {

// 100-nanosecond intervals between 1601 and 1970.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;

int64_t UnixSeconds(const FILETIME& time) {
  // The two halves form 100 ns ticks since 1601; for example kUnixEpochInFileTime plus 10000000
  // ticks gives 1 second. The division truncates toward zero, so times before 1970 round up.
  int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (ticks - kUnixEpochInFileTime) / 10000000;
}

// Closes the search handle on every return path; copying is deleted so that no handle is closed
// twice.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

DirEntry EntryFromFindData(const WIN32_FIND_DATAA& data) {
  DirEntry entry;
  entry.name = data.cFileName;
  entry.short_name = data.cAlternateFileName;
  entry.attributes = AttributesFromFindData(data);
  return entry;
}

bool IsDotEntry(const char* name) {
  return std::string_view(name) == "." || std::string_view(name) == "..";
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
  size_t cut = LastSeparator(path);
  if (cut == std::string::npos) {
    // "C:NAME" is NAME in the current directory of drive C.
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : "";
  }
  // Keeps everything through the last separator, so "C:\a\b.txt" gives "C:\a\".
  return path.substr(0, cut + 1);
}

// The remainder after DirectoryPart, so the two parts always join back into the path: "C:NAME"
// splits into "C:" and "NAME".
std::string NamePart(const std::string& path) { return path.substr(DirectoryPart(path).size()); }

uint64_t ChangeStamp(uint64_t size, const FILETIME& last_write) {
  uint64_t time =
      (static_cast<uint64_t>(last_write.dwHighDateTime) << 32) | last_write.dwLowDateTime;
  return ChangeStampOf({size, time});
}

FileAttributes AttributesFromFindData(const WIN32_FIND_DATAA& data) {
  FileAttributes a;
  DWORD bits = data.dwFileAttributes;
  a.directory = (bits & FILE_ATTRIBUTE_DIRECTORY) != 0;
  a.hidden = (bits & FILE_ATTRIBUTE_HIDDEN) != 0;
  // A name the board cannot write into its records is kept out of its way, as on POSIX.
  a.system = (bits & FILE_ATTRIBUTE_SYSTEM) != 0 || !IsAddressableName(data.cFileName);
  a.read_only = (bits & FILE_ATTRIBUTE_READONLY) != 0;
  // Directories always report size 0; only files get a change stamp below.
  a.size = a.directory ? 0 : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  a.modified_unix = UnixSeconds(data.ftLastWriteTime);
  if (!a.directory) {
    a.change_stamp = ChangeStamp(a.size, data.ftLastWriteTime);
    int64_t ticks = (static_cast<int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                    data.ftLastWriteTime.dwLowDateTime;
    // The ticks since 1970 times 100 give nanoseconds, which are checked against their whole
    // seconds and the wall clock.
    int64_t modified_ns = (ticks - kUnixEpochInFileTime) * 100;
    a.stamp_settled = !TimeMayHideAChange(modified_ns, WholeSeconds(modified_ns), WallClockNs());
  }
  return a;
}

Status ListDirectory(const std::string& directory, std::vector<DirEntry>* entries) {
  entries->clear();
  WIN32_FIND_DATAA data;
  // `directory` must end in a separator or be empty; "" searches "*" in the current directory.
  std::string pattern = directory + "*";
  FindHandle find(FindFirstFileExA(pattern.c_str(), FindExInfoStandard, &data,
                                   FindExSearchNameMatch, nullptr, 0));
  if (find.get() == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A root without a single entry answers "no file"; a missing directory "no path".
    if (error == ERROR_FILE_NOT_FOUND) return Status::OK();
    return WindowsError(error, "search", directory);
  }
  // A do-while, because FindFirstFileExA has already filled `data` with the first entry.
  do {
    if (!IsDotEntry(data.cFileName)) entries->push_back(EntryFromFindData(data));
  } while (FindNextFileA(find.get(), &data));
  DWORD error = GetLastError();
  // FindNextFileA stops on any failure; only ERROR_NO_MORE_FILES means the listing ended.
  if (error != ERROR_NO_MORE_FILES) return WindowsError(error, "search", directory);
  std::sort(entries->begin(), entries->end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  AssignMissingShortNames(*entries);
  return Status::OK();
}

Status FindMatching(const std::string& pattern, std::vector<DirEntry>* entries) {
  entries->clear();
  std::string directory = DirectoryPart(pattern);
  std::string mask = NamePart(pattern);
  // A pattern that ends in a separator, such as "C:\dir\", has no name to match.
  if (mask.empty()) return WindowsError(ERROR_INVALID_NAME, "search", pattern);
  if (!HasWildcards(mask)) {
    // The file system finds a name or its own short name without reading the directory; the
    // directory is read only when the name may be a generated alias or lacks a short name.
    WIN32_FIND_DATAA data;
    FindHandle find(FindFirstFileA(pattern.c_str(), &data));
    if (find.get() != INVALID_HANDLE_VALUE) {
      DirEntry entry = EntryFromFindData(data);
      if (!entry.short_name.empty() || IsShortName(entry.name)) {
        // A name that is already short serves as its own short name.
        if (entry.short_name.empty()) entry.short_name = entry.name;
        entries->push_back(std::move(entry));
        return Status::OK();
      }
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      return LastError("search", pattern);
    }
    std::vector<DirEntry> all;
    Status s = ListDirectory(directory, &all);
    if (!s.ok()) return s;
    NameLookup<DirEntry> lookup(all);
    if (const DirEntry* found = lookup.Find(all, mask)) entries->push_back(*found);
    return Status::OK();
  }
  Status s = ListDirectory(directory, entries);
  if (!s.ok()) return s;
  std::erase_if(*entries, [&](const DirEntry& entry) {
    // An entry stays when the mask admits either its name or its short name.
    return !WildcardMatch(mask, entry.name) && !WildcardMatch(mask, entry.short_name);
  });
  return Status::OK();
}

std::string ResolveAlias(const std::string& path) {
  std::string name = NamePart(path);
  // Only a plain name containing '~' can be an alias. Any listing failure leaves the path
  // unchanged.
  if (name.find('~') == std::string::npos || HasWildcards(name)) return path;
  std::vector<DirEntry> all;
  if (!ListDirectory(DirectoryPart(path), &all).ok()) return path;
  NameLookup<DirEntry> lookup(all);
  const DirEntry* found = lookup.Find(all, name);
  return found != nullptr ? DirectoryPart(path) + found->name : path;
}

}  // namespace marlwick::win32
