/*
 * Turns a stat of a directory entry into the board's file attributes. StatEntry stats through a
 * symbolic link and falls back to the link itself when the target is gone. FillAttributes then
 * derives kind, hidden, system, read-only, size, times and the change stamp from that result and
 * the entry's name. AttributesAt chains the two for a path relative to a directory descriptor.
 */
#include "platform/posix/native_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/change_window.h"
#include "platform/fnv1a.h"
#include "platform/path_rules.h"
#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_errors.h"

namespace marlwick::posix {
namespace {

// Write permission from the mode bits as the kernel grants it to this process, without a
// system call per file: root writes everything, others by owner, group or everyone's bits.
bool WritableByThisProcess(const struct stat& st) {
  // Computed on the first call and kept for every later call in this process.
  static const uid_t user = geteuid();
  static const std::vector<gid_t> groups = [] {
    // getgroups(0, nullptr) returns the count alone; a negative result on error is clamped to an
    // empty list, and the second call's return value trims the list to what was filled.
    std::vector<gid_t> ids(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    ids.resize(
        static_cast<size_t>(std::max(getgroups(static_cast<int>(ids.size()), ids.data()), 0)));
    // The effective group is added because the supplementary list may leave it out.
    ids.push_back(getegid());
    return ids;
  }();
  if (user == 0) return true;
  // Only the first matching class is consulted, as the kernel does: an owner whose S_IWUSR bit is
  // clear is read-only even when the group or other bits allow writing.
  if (st.st_uid == user) return (st.st_mode & S_IWUSR) != 0;
  if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) {
    return (st.st_mode & S_IWGRP) != 0;
  }
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

uint64_t ChangeStamp(const struct stat& st) {
  return ChangeStampOf({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                        static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_mtim.tv_sec),
                        static_cast<uint64_t>(st.st_mtim.tv_nsec)});
}

void KindsFromName(const std::string& name, bool directory, FileAttributes* attributes) {
  *attributes = FileAttributes();
  attributes->directory = directory;
  attributes->hidden = !name.empty() && name[0] == '.';
  attributes->system = !IsAddressableName(name);
}

int StatEntry(int directory_fd, const std::string& path, EntryStat* entry) {
  entry->followed = fstatat(directory_fd, path.c_str(), &entry->st, 0) == 0;
  if (!entry->followed &&
      fstatat(directory_fd, path.c_str(), &entry->st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno;
  }
  return 0;
}

void FillAttributes(const EntryStat& entry, const std::string& name, FileAttributes* attributes) {
  const struct stat& st = entry.st;
  bool followed = entry.followed;
  *attributes = FileAttributes();
  attributes->directory = followed && S_ISDIR(st.st_mode);
  attributes->hidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  // Example: a dangling link has followed false, so it is a system file, not a directory, and not
  // read-only.
  attributes->system =
      !followed || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) || !IsAddressableName(name);
  attributes->read_only = followed && !WritableByThisProcess(st);
  // Zero for a directory, and for a dangling link, whose mode is the link's own.
  attributes->size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  attributes->modified_unix = static_cast<int64_t>(st.st_mtim.tv_sec);
  attributes->change_stamp = ChangeStamp(st);
  int64_t modified_ns =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  attributes->stamp_settled =
      !TimeMayHideAChange(modified_ns, WholeSeconds(modified_ns), WallClockNs());
}

Status AttributesAt(int directory_fd, const std::string& path, const std::string& display,
                    FileAttributes* attributes) {
  *attributes = FileAttributes();
  EntryStat entry;
  if (int error = StatEntry(directory_fd, path, &entry); error != 0) {
    return ErrnoError(error, "stat", display, path);
  }
  FillAttributes(entry, BaseNameOf(path), attributes);
  return Status::OK();
}

}  // namespace marlwick::posix
