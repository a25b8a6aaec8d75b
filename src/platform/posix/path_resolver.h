#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/posix/directory_index.h"
#include "platform/status.h"

namespace marlwick::posix {

// A board path taken apart: "X:\..." through MARLWICK_DRIVE_X, "/..." as a POSIX absolute
// path, anything else relative to the current directory. "\..." and "\\..." name nothing.
struct BoardPath {
  std::string root;    // POSIX directory the components start from; "" for the current one
  std::string prefix;  // the text that named the root ("C:", "/" or "")
  std::vector<std::string> components;
};

Status ParseBoardPath(const std::string& path, BoardPath* parsed);

// Finds the stored file for a board path, component by component, through the index.
class PathResolver {
 public:
  explicit PathResolver(DirectoryIndex& index) : index_(index) {}

  // Tells whether a candidate POSIX path names an entry: 0, else the system's error number
  // (ENOENT for none).
  using EntryCheck = std::function<int(const std::string& native)>;

  // Every component must exist; the result is the POSIX path of the stored file. With
  // `check_last`, the last component's entry is asked through it, so that a caller that
  // stats the entry anyway does not make the resolver stat it first. A failure is named as
  // `operation`, what the caller was asked to do.
  Status ResolveExisting(const std::string& path, std::string* native,
                         const EntryCheck& check_last = nullptr,
                         std::string_view operation = "stat");
  // Every component but the last must exist; a missing last component is kept as written,
  // so that the file can be created under the board's name.
  Status ResolveForCreate(const std::string& path, std::string* native,
                          const EntryCheck& check_last = nullptr,
                          std::string_view operation = "stat");
  // The stored names of the components, with the parsed root.
  Status StoredComponents(const std::string& path, BoardPath* parsed,
                          std::vector<std::string>* stored);

  DirectoryIndex& index() { return index_; }

 private:
  struct ResolvedDirectory {
    std::string native;
    std::vector<std::string> stored;
  };

  Status Resolve(const std::string& path, bool allow_missing_last, const EntryCheck& check_last,
                 std::string_view operation, BoardPath* parsed, std::vector<std::string>* stored,
                 std::string* native);
  void Remember(const std::string& key, const std::string& native,
                const std::vector<std::string>& stored);
  void Forget(const std::string& key);

  DirectoryIndex& index_;
  std::mutex cache_mutex_;
  // Root and directory components as written, to the directory they resolved to.
  std::unordered_map<std::string, ResolvedDirectory> directories_;
};

std::string JoinPosix(const std::string& directory, const std::string& name);
// The directory part and the last component of a POSIX path.
std::string DirectoryOf(const std::string& native);
std::string BaseNameOf(const std::string& native);

}  // namespace marlwick::posix
