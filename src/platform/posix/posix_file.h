#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

namespace marlwick::posix {

// Opens a POSIX path with the layer's share rule: every open takes a flock without waiting,
// exclusive when it denies others reading and writing, shared otherwise; a lock that cannot be had
// fails the open at once, like a sharing violation. `display_path` is the board path named
// in errors.
// With `follow_links` false, a symbolic link in place of the file is refused.
Status OpenPosixFile(const std::string& native, const std::string& display_path, Access access,
                     Share share, Disposition disposition, bool follow_links,
                     std::unique_ptr<File>* file);

// OpenPosixFile in two steps, for a caller that opens a candidate path as it looks the file
// up: the open() alone (-1 with errno set), then the checks, status flags, lock and
// truncation that make it the layer's open. The second step owns the descriptor, also when
// it fails.
// `created` tells whether the open made the file.
int OpenNativeDescriptor(const std::string& native, Access access, Disposition disposition,
                         bool follow_links, bool* created = nullptr);
Status AdoptPosixFile(int fd, const std::string& display_path, const std::string& native,
                      Access access, Share share, Disposition disposition, bool follow_links,
                      bool created, std::unique_ptr<File>* file);

// The error of a failed open of `display_path`: a symbolic link refused in place of the file
// says so.
Status OpenError(int error_number, const std::string& display_path, const std::string& native,
                 bool follow_links);

// File::CheckPrivate for a descriptor: a regular file of the effective user, not writable by
// group or others, with one link; Status::untrusted() saying why not.
Status CheckPrivateDescriptor(int fd, const std::string& display_path, const std::string& native);

// File::MakePrivate for a descriptor: owned by the effective user, mode 0600. Another user's
// file is refused, unless a root run `created` it just now (and gave it away).
Status MakeDescriptorPrivate(int fd, const std::string& display_path, const std::string& native,
                             bool created);

// Takes an exclusive flock on an open descriptor without waiting.
bool TryLockExclusive(int fd);

// open() for a file that may have to be created (`flags` without O_CREAT): an existing file
// is opened as `flags` say; a missing one is created new (O_CREAT|O_EXCL|O_NOFOLLOW), never
// through a symbolic link, and, when this process runs as root, given the owner and group
// of its directory, so that the board's programs can still write what a root run made.
// Only a file this call created is given away, through its descriptor, and `created` then
// says so. -1 with errno set on failure.
int OpenOrCreate(const std::string& native, int flags, bool* created = nullptr);

}  // namespace marlwick::posix
