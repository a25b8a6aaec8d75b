#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_errors.h"

namespace marlwick::posix {
namespace {

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path, std::string native, bool append_mode, bool created)
      : fd_(fd),
        path_(std::move(path)),
        native_(std::move(native)),
        append_mode_(append_mode),
        created_(created) {}
  ~PosixFile() override { Close(); }

  Status ReadAt(uint64_t offset, size_t n, std::string* out) override {
    // Grown, not filled: a buffer read into again costs no clearing.
    out->resize(n);
    size_t done = 0;
    while (done < n) {
      ssize_t got = pread(fd_, out->data() + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        out->resize(done);
        return Failed(errno, "read");
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    out->resize(done);
    return Status::OK();
  }

  Status WriteAt(uint64_t offset, std::string_view data) override {
    size_t done = 0;
    while (done < data.size()) {
      ssize_t put =
          pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return Failed(errno, "write");
      }
      done += static_cast<size_t>(put);
    }
    return Status::OK();
  }

  Status Append(std::string_view data) override {
    if (!append_mode_) {
      uint64_t size = 0;
      Status s = Size(&size);
      if (!s.ok()) return s;
      return WriteAt(size, data);
    }
    for (size_t done = 0; done < data.size();) {
      ssize_t put = write(fd_, data.data() + done, data.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return Failed(errno, "write");
      }
      done += static_cast<size_t>(put);
    }
    return Status::OK();
  }

  Status Size(uint64_t* size) override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return Failed(errno, "fstat");
    *size = static_cast<uint64_t>(st.st_size);
    return Status::OK();
  }

  Status Truncate(uint64_t size) override {
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return Failed(errno, "truncate");
    return Status::OK();
  }

  Status Sync() override {
    if (fsync(fd_) != 0) return Failed(errno, "fsync");
    return Status::OK();
  }

  Status CheckPrivate() override { return CheckPrivateDescriptor(fd_, path_, native_); }

  Status MakePrivate() override { return MakeDescriptorPrivate(fd_, path_, native_, created_); }

  Status Close() override {
    if (fd_ < 0) return Status::OK();
    int rc = close(fd_);  // releases the flock with the last descriptor
    fd_ = -1;
    if (rc != 0 && errno != EINTR) return Failed(errno, "close");
    return Status::OK();
  }

 private:
  Status Failed(int error_number, std::string_view operation) const {
    return ErrnoError(error_number, operation, path_, native_);
  }

  int fd_;
  std::string path_;
  std::string native_;
  bool append_mode_;
  bool created_;  // by this open
};

}  // namespace

Status CheckPrivateDescriptor(int fd, const std::string& display_path, const std::string& native) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return ErrnoError(errno, "fstat", display_path, native);
  std::string why;
  if (!S_ISREG(st.st_mode)) {
    why = "Not a regular file";
  } else if (st.st_uid != geteuid()) {
    why = "Owned by user " + std::to_string(st.st_uid) + ", not by this run's user " +
          std::to_string(geteuid());
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    why = std::string("Writable by other users (mode ") + mode + ")";
  } else if (st.st_nlink != 1) {
    why = Status::ExtraNamesText(st.st_nlink);
  } else {
    return Status::OK();
  }
  return UntrustedError(EPERM, "check", display_path, native, why);
}

Status MakeDescriptorPrivate(int fd, const std::string& display_path, const std::string& native,
                             bool created) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return ErrnoError(errno, "fstat", display_path, native);
  // Another name of the file, or another user's file, is left as it is: the check says why.
  // Only a file this open created and gave to its directory's owner (a root run does) is
  // taken back.
  bool ours = st.st_uid == geteuid() || (created && geteuid() == 0);
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || !ours) {
    return CheckPrivateDescriptor(fd, display_path, native);
  }
  if (st.st_uid != geteuid() && fchown(fd, geteuid(), static_cast<gid_t>(-1)) != 0) {
    return ErrnoError(errno, "chown", display_path, native);
  }
  if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) return ErrnoError(errno, "chmod", display_path, native);
  return Status::OK();
}

bool TryLockExclusive(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

namespace {

int OpenFlags(Access access, bool follow_links) {
  // O_NONBLOCK keeps a fifo from hanging the open; only regular files are accepted after it.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (access) {
    case Access::kRead:
      flags |= O_RDONLY;
      break;
    case Access::kWrite:
      flags |= O_WRONLY;
      break;
    case Access::kReadWrite:
      flags |= O_RDWR;
      break;
    case Access::kAppend:
      flags |= O_WRONLY | O_APPEND;
      break;
  }
  if (!follow_links) flags |= O_NOFOLLOW;
  return flags;
}

}  // namespace

int OpenNativeDescriptor(const std::string& native, Access access, Disposition disposition,
                         bool follow_links, bool* created) {
  if (created != nullptr) *created = false;
  int flags = OpenFlags(access, follow_links);
  // Truncation waits until the lock is held, so a file that another program holds is never
  // emptied under it.
  int fd;
  do {
    fd = disposition == Disposition::kOpenExisting ? open(native.c_str(), flags)
                                                   : OpenOrCreate(native, flags, created);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Status OpenError(int error_number, const std::string& display_path, const std::string& native,
                 bool follow_links) {
  if (!follow_links && error_number == ELOOP) {
    return UntrustedError(ELOOP, "open", display_path, native,
                          "Is a symbolic link, not followed here");
  }
  return ErrnoError(error_number, "open", display_path, native);
}

Status AdoptPosixFile(int fd, const std::string& display_path, const std::string& native,
                      Access access, Share share, Disposition disposition, bool follow_links,
                      bool created, std::unique_ptr<File>* file) {
  file->reset();
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return ErrnoError(error, "open", display_path, native);
  }
  // A file written under a work name has that name only: a hard link planted there would
  // carry the writes to a file elsewhere.
  bool writes = access != Access::kRead || disposition == Disposition::kCreateAlways;
  if (!follow_links && writes && st.st_nlink > 1) {
    close(fd);
    return UntrustedError(EMLINK, "open", display_path, native,
                          Status::ExtraNamesText(st.st_nlink) + ", not written here");
  }
  // The status flags as asked, less O_NONBLOCK (F_SETFL ignores the access mode).
  fcntl(fd, F_SETFL, OpenFlags(access, follow_links) & ~O_NONBLOCK);
  // flock has two strengths: an open that denies others both reading and writing is
  // exclusive; every other open is shared, so ordinary opens never block each other.
  int operation = (share == Share::kDenyReadWrite ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return SharingViolation(display_path, native);
    return ErrnoError(error, "flock", display_path, native);
  }
  if (disposition == Disposition::kCreateAlways && ftruncate(fd, 0) != 0) {
    int error = errno;
    close(fd);
    return ErrnoError(error, "truncate", display_path, native);
  }
  *file = std::make_unique<PosixFile>(fd, display_path, native, access == Access::kAppend, created);
  return Status::OK();
}

Status OpenPosixFile(const std::string& native, const std::string& display_path, Access access,
                     Share share, Disposition disposition, bool follow_links,
                     std::unique_ptr<File>* file) {
  file->reset();
  bool created = false;
  int fd = OpenNativeDescriptor(native, access, disposition, follow_links, &created);
  if (fd < 0) return OpenError(errno, display_path, native, follow_links);
  return AdoptPosixFile(fd, display_path, native, access, share, disposition, follow_links, created,
                        file);
}

int OpenOrCreate(const std::string& native, int flags, bool* created) {
  if (created != nullptr) *created = false;
  // Two rounds: a file that another program creates or removes between the two opens is
  // looked at once more.
  for (int round = 0; round < 2; ++round) {
    int fd = open(native.c_str(), flags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = open(native.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      struct stat directory {};
      if (geteuid() == 0 && stat(DirectoryOf(native).c_str(), &directory) == 0 &&
          fchown(fd, directory.st_uid, directory.st_gid) != 0) {
        // The file works all the same; only the board's other users may miss the right.
      }
      if (created != nullptr) *created = true;
      return fd;
    }
    // EEXIST: created meanwhile, or a link (perhaps dangling) stands there: open what is
    // there, never create through it.
    if (errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace marlwick::posix
