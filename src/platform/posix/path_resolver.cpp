#include "platform/posix/path_resolver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ascii_case.h"
#include "platform/path_rules.h"
#include "platform/posix/posix_errors.h"

namespace marlwick::posix {
namespace {

// 0 when the entry is there, else why it could not be seen (ENOENT when it is not there).
int EntryError(const std::string& native) {
  struct stat st {};
  return lstat(native.c_str(), &st) == 0 ? 0 : errno;
}

bool DirectoryExists(const std::string& native) {
  struct stat st {};
  return stat(native.empty() ? "." : native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

constexpr size_t kMaxRememberedDirectories = 4096;

}  // namespace

std::string JoinPosix(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string DirectoryOf(const std::string& native) {
  size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

std::string BaseNameOf(const std::string& native) {
  size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

Status ParseBoardPath(const std::string& path, BoardPath* parsed) {
  *parsed = BoardPath();
  size_t rest = 0;
  if (path.empty()) return PathNamesNothing("find", path);
  // A gap in the configuration, not a missing file: whatever the board keeps there must not
  // count as gone.
  if (path[0] == '\\') {
    return Status::Error(ENOENT,
                         "A path that starts with \"\\\" names nothing on this system: " + path);
  }
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    char drive = static_cast<char>(path[0] & ~0x20);
    std::string variable = std::string("MARLWICK_DRIVE_") + drive;
    const char* mapped = std::getenv(variable.c_str());
    if (mapped == nullptr || *mapped == '\0') {
      return Status::Error(ENOENT, std::string("Drive ") + drive + ": is not mapped; set " +
                                       variable + " to the directory that stands for it: " + path);
    }
    parsed->root = mapped;
    parsed->prefix = path.substr(0, 2);
    rest = 2;
  } else if (path[0] == '/') {
    parsed->root = "/";
    parsed->prefix = "/";
    rest = 1;
  }
  size_t start = rest;
  for (size_t i = rest; i <= path.size(); ++i) {
    if (i == path.size() || IsPathSeparator(path[i])) {
      if (i > start) parsed->components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return Status::OK();
}

Status PathResolver::Resolve(const std::string& path, bool allow_missing_last,
                             const EntryCheck& check_last, std::string_view operation,
                             BoardPath* parsed, std::vector<std::string>* stored,
                             std::string* native) {
  if (path.empty()) return PathNamesNothing(operation, path);
  Status s = ParseBoardPath(path, parsed);
  if (!s.ok()) return s;
  const std::vector<std::string>& components = parsed->components;
  stored->clear();
  std::string current = parsed->root;
  size_t first = 0;
  // The directories of an absolute path are looked up once and remembered for as long as
  // they go on resolving; a relative path depends on the current directory and is not kept.
  std::string key;
  bool remembered = false;
  if (components.size() >= 2 && !parsed->root.empty()) {
    key = parsed->root;
    for (size_t i = 0; i + 1 < components.size(); ++i) key += '\0' + components[i];
    std::lock_guard<std::mutex> lock(cache_mutex_);
    if (auto it = directories_.find(key); it != directories_.end()) {
      current = it->second.native;
      *stored = it->second.stored;
      first = components.size() - 1;
      remembered = true;
    }
  }
  if (!remembered && !parsed->prefix.empty() && parsed->prefix != "/" &&
      !DirectoryExists(parsed->root)) {
    return Status::Error(ENOENT, "Drive " + parsed->prefix + " is mapped to " + parsed->root +
                                     ", which is not a directory: " + path);
  }
  for (size_t i = first; i < components.size(); ++i) {
    const std::string& component = components[i];
    bool last = i + 1 == components.size();
    std::string candidate = JoinPosix(current, component);
    std::string name = component;
    bool checked = last && check_last;
    int error = checked ? check_last(candidate) : EntryError(candidate);
    if (error != 0) {
      // A name that cannot be seen for another reason than its absence is no name to look
      // for in other spellings: the error is what the caller must hear.
      if (!IsMissing(error)) return ErrnoError(error, operation, path, candidate);
      int read_error = 0;
      std::optional<DirectoryIndex::Entry> found =
          index_.Lookup(current.empty() ? "." : current, component, &read_error);
      if (!found && read_error != 0 && !IsMissing(read_error)) {
        // The directory can be passed through but not read (mode 711, say): whether the
        // name exists in another case cannot be told, so it is not reported missing.
        return ErrnoError(read_error, "read directory", path, current.empty() ? "." : current);
      }
      if (found) {
        name = found->name;
      } else if (remembered && !DirectoryExists(current)) {
        // The remembered directory is gone (renamed, removed): look the whole path up again.
        Forget(key);
        return Resolve(path, allow_missing_last, check_last, operation, parsed, stored, native);
      } else if (!(allow_missing_last && last)) {
        return ErrnoError(ENOENT, operation, path, candidate);
      }
    }
    if (last && !remembered && !key.empty()) Remember(key, current, *stored);
    stored->push_back(name);
    current = JoinPosix(current, name);
  }
  *native = current.empty() ? "." : current;
  return Status::OK();
}

void PathResolver::Remember(const std::string& key, const std::string& native,
                            const std::vector<std::string>& stored) {
  std::lock_guard<std::mutex> lock(cache_mutex_);
  if (directories_.size() >= kMaxRememberedDirectories) directories_.clear();
  directories_[key] = ResolvedDirectory{native, stored};
}

void PathResolver::Forget(const std::string& key) {
  std::lock_guard<std::mutex> lock(cache_mutex_);
  directories_.erase(key);
}

Status PathResolver::ResolveExisting(const std::string& path, std::string* native,
                                     const EntryCheck& check_last, std::string_view operation) {
  BoardPath parsed;
  std::vector<std::string> stored;
  return Resolve(path, false, check_last, operation, &parsed, &stored, native);
}

Status PathResolver::ResolveForCreate(const std::string& path, std::string* native,
                                      const EntryCheck& check_last, std::string_view operation) {
  BoardPath parsed;
  std::vector<std::string> stored;
  Status s = Resolve(path, true, check_last, operation, &parsed, &stored, native);
  if (s.ok() && parsed.components.empty()) return ErrnoError(EISDIR, operation, path, *native);
  return s;
}

Status PathResolver::StoredComponents(const std::string& path, BoardPath* parsed,
                                      std::vector<std::string>* stored) {
  std::string native;
  return Resolve(path, false, nullptr, "find", parsed, stored, &native);
}

}  // namespace marlwick::posix
