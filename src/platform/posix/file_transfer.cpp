#include "platform/posix/file_transfer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/unique_fd.h"

namespace marlwick::posix {
namespace {

// Opens a source for copying, never through a link: read-only under a shared lock, refused
// while another program holds it exclusively.
Status OpenSourceForCopy(const std::string& native, const std::string& display, UniqueFd* fd) {
  fd->reset(open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (fd->get() < 0) return OpenError(errno, display, native, false);
  struct stat st {};
  if (fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return ErrnoError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "open", display, native);
  }
  fcntl(fd->get(), F_SETFL, O_RDONLY);
  if (flock(fd->get(), LOCK_SH | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? SharingViolation(display, native)
                                : ErrnoError(errno, "flock", display, native);
  }
  return Status::OK();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

Status CopyDescriptor(int from, int to, const std::string& source, const std::string& target) {
  // The kernel copies within itself where it can (and a file system that shares extents or
  // copies on the server does less still). Whatever it cannot copy so, or fails in, is
  // copied on through a buffer from where it stopped, which also tells a failed read from a
  // failed write.
  for (;;) {
    ssize_t copied = copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
    if (copied == 0) return Status::OK();
    if (copied < 0 && errno != EINTR) break;
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return ErrnoError(errno, "read", source);
    }
    if (got == 0) return Status::OK();
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return ErrnoError(errno, "write", target);
      }
      done += put;
    }
  }
}

Status OpenDistinctSource(const std::string& from, const std::string& to, const std::string& source,
                          const std::string& target, UniqueFd* in) {
  if (SameFile(from, to)) return ErrnoError(EINVAL, "copy onto itself", target, to);
  return OpenSourceForCopy(from, source, in);
}

Status CopyNativeFile(const std::string& from, const std::string& to, const std::string& source,
                      const std::string& target) {
  UniqueFd in;
  Status s = OpenDistinctSource(from, to, source, target, &in);
  if (!s.ok()) return s;
  bool created = false;
  UniqueFd out(OpenOrCreate(to, O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, &created));
  if (out.get() < 0) return OpenError(errno, target, to, false);
  fcntl(out.get(), F_SETFL, O_WRONLY);
  // Held by another program: left as it is, its mode included.
  if (!TryLockExclusive(out.get())) return SharingViolation(target, to);
  // The copy is this program's work: its own, private, under this one name.
  s = MakeDescriptorPrivate(out.get(), target, to, created);
  if (!s.ok()) return s;
  if (ftruncate(out.get(), 0) != 0) return ErrnoError(errno, "truncate", target, to);
  return CopyDescriptor(in.get(), out.get(), source, target);
}

Status DeleteNativeFile(const std::string& native, const std::string& path) {
  struct stat st {};
  // A symbolic link is removed itself, whatever it points to.
  if (lstat(native.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return ErrnoError(EISDIR, "unlink", path, native);
    // Like Windows, a file that another program holds open is not deleted.
    UniqueFd probe(open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (probe.get() >= 0 && S_ISREG(st.st_mode) && !TryLockExclusive(probe.get())) {
      return SharingViolation(path, native);
    }
  }
  if (unlink(native.c_str()) != 0) return ErrnoError(errno, "unlink", path, native);
  return Status::OK();
}

}  // namespace marlwick::posix
