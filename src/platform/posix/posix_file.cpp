#include "platform/posix/posix_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_errors.h"

namespace marlwick::posix {
namespace {

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path, bool append_mode)
      : fd_(fd), path_(std::move(path)), append_mode_(append_mode) {}
  ~PosixFile() override { Close(); }

  Status ReadAt(uint64_t offset, size_t n, std::string* out) override {
    out->assign(n, '\0');
    size_t done = 0;
    while (done < n) {
      ssize_t got = pread(fd_, out->data() + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        out->resize(done);
        return ErrnoError(errno, path_);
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
        return ErrnoError(errno, path_);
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
        return ErrnoError(errno, path_);
      }
      done += static_cast<size_t>(put);
    }
    return Status::OK();
  }

  Status Size(uint64_t* size) override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return ErrnoError(errno, path_);
    *size = static_cast<uint64_t>(st.st_size);
    return Status::OK();
  }

  Status Truncate(uint64_t size) override {
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return ErrnoError(errno, path_);
    return Status::OK();
  }

  Status Sync() override {
    if (fsync(fd_) != 0) return ErrnoError(errno, path_);
    return Status::OK();
  }

  Status Close() override {
    if (fd_ < 0) return Status::OK();
    int rc = close(fd_);  // releases the flock with the last descriptor
    fd_ = -1;
    if (rc != 0 && errno != EINTR) return ErrnoError(errno, path_);
    return Status::OK();
  }

 private:
  int fd_;
  std::string path_;
  bool append_mode_;
};

}  // namespace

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
                         bool follow_links) {
  int flags = OpenFlags(access, follow_links);
  // Truncation waits until the lock is held, so a file that another program holds is never
  // emptied under it.
  int fd;
  do {
    fd = disposition == Disposition::kOpenExisting ? open(native.c_str(), flags)
                                                   : OpenOrCreate(native, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Status AdoptPosixFile(int fd, const std::string& display_path, Access access, Share share,
                      Disposition disposition, bool follow_links, std::unique_ptr<File>* file) {
  file->reset();
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return ErrnoError(error, display_path);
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
    if (error == EWOULDBLOCK) return SharingViolation(display_path);
    return ErrnoError(error, display_path);
  }
  if (disposition == Disposition::kCreateAlways && ftruncate(fd, 0) != 0) {
    int error = errno;
    close(fd);
    return ErrnoError(error, display_path);
  }
  *file = std::make_unique<PosixFile>(fd, display_path, access == Access::kAppend);
  return Status::OK();
}

Status OpenPosixFile(const std::string& native, const std::string& display_path, Access access,
                     Share share, Disposition disposition, bool follow_links,
                     std::unique_ptr<File>* file) {
  file->reset();
  int fd = OpenNativeDescriptor(native, access, disposition, follow_links);
  if (fd < 0) return ErrnoError(errno, display_path);
  return AdoptPosixFile(fd, display_path, access, share, disposition, follow_links, file);
}

int OpenOrCreate(const std::string& native, int flags) {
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
