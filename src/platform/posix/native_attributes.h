#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace marlwick::posix {

// The layer's attributes of an entry at `path`, relative to the directory `directory_fd` (or
// AT_FDCWD): a symbolic link counts as what it points to, a dangling one as a system file; a
// name starting with "." is hidden; anything neither a regular file nor a directory, and any
// name the board cannot address, is a system file; a file this program may not write is
// read-only. `display` names the entry in errors.
Status AttributesAt(int directory_fd, const std::string& path, const std::string& display,
                    FileAttributes* attributes);

// AttributesAt in two steps, for a caller that asks the file system itself.
struct EntryStat {
  struct stat st {};
  bool followed = false;  // st is the link's target's; false: the link's own (dangling)
};
// 0, or the system's error number when there is no entry to stat.
int StatEntry(int directory_fd, const std::string& path, EntryStat* entry);
void FillAttributes(const EntryStat& entry, const std::string& name, FileAttributes* attributes);

// A file's change stamp: its identity (device, inode), size and modification time to the
// nanosecond. A board program's write moves the time or the size; a replace, the inode.
uint64_t ChangeStamp(const struct stat& st);

// The attributes that follow from the name alone, for a regular file or a directory that
// readdir has already told apart: hidden, and system for a name the board cannot address.
void KindsFromName(const std::string& name, bool directory, FileAttributes* attributes);

}  // namespace marlwick::posix
