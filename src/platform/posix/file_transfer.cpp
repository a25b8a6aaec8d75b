#include "platform/posix/file_transfer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/unique_fd.h"

namespace marlwick::posix {
namespace {

Status CopyDescriptor(int from, int to, const std::string& source, const std::string& target) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return ErrnoError(errno, source);
    }
    if (got == 0) return Status::OK();
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return ErrnoError(errno, target);
      }
      done += put;
    }
  }
}

// Opens a source for copying: read-only under a shared lock, refused while another
// program holds it exclusively.
Status OpenSourceForCopy(const std::string& native, const std::string& display, UniqueFd* fd) {
  fd->reset(open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd->get() < 0) return ErrnoError(errno, display);
  struct stat st {};
  if (fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return ErrnoError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, display);
  }
  fcntl(fd->get(), F_SETFL, O_RDONLY);
  if (flock(fd->get(), LOCK_SH | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? SharingViolation(display) : ErrnoError(errno, display);
  }
  return Status::OK();
}

void SyncDirectory(const std::string& directory) {
  UniqueFd dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) fsync(dir.get());
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Opens the source of a copy, refusing one that is the target itself: copying a file onto
// itself would empty it, moving it would delete it.
Status OpenDistinctSource(const std::string& from, const std::string& to, const std::string& source,
                          const std::string& target, UniqueFd* in) {
  if (SameFile(from, to)) return ErrnoError(EINVAL, target);
  return OpenSourceForCopy(from, source, in);
}

}  // namespace

Status CopyNativeFile(const std::string& from, const std::string& to, const std::string& source,
                      const std::string& target) {
  UniqueFd in;
  Status s = OpenDistinctSource(from, to, source, target, &in);
  if (!s.ok()) return s;
  UniqueFd out(open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
  if (out.get() < 0) return ErrnoError(errno, target);
  fcntl(out.get(), F_SETFL, O_WRONLY);
  if (!TryLockExclusive(out.get())) return SharingViolation(target);
  if (ftruncate(out.get(), 0) != 0) return ErrnoError(errno, target);
  return CopyDescriptor(in.get(), out.get(), source, target);
}

Status DeleteNativeFile(const std::string& native, const std::string& path) {
  struct stat st {};
  // A symbolic link is removed itself, whatever it points to.
  if (lstat(native.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return ErrnoError(EISDIR, path);
    // Like Windows, a file that another program holds open is not deleted.
    UniqueFd probe(open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (probe.get() >= 0 && S_ISREG(st.st_mode) && !TryLockExclusive(probe.get())) {
      return SharingViolation(path);
    }
  }
  if (unlink(native.c_str()) != 0) return ErrnoError(errno, path);
  return Status::OK();
}

Status ReplaceNativeFile(const std::string& from, const std::string& to, const std::string& source,
                         const std::string& target) {
  UniqueFd in;
  Status s = OpenDistinctSource(from, to, source, target, &in);
  if (!s.ok()) return s;

  // The new content is complete and on disk, under a hidden name beside the target,
  // before the target is touched.
  std::string staged = JoinPosix(DirectoryOf(to), "." + BaseNameOf(to) + ".XXXXXX");
  UniqueFd out(mkostemp(staged.data(), O_CLOEXEC));
  if (out.get() < 0) return ErrnoError(errno, target);
  auto discard = [&](Status failure) {
    unlink(staged.c_str());
    return failure;
  };
  s = CopyDescriptor(in.get(), out.get(), source, target);
  if (!s.ok()) return discard(s);
  if (fsync(out.get()) != 0) return discard(ErrnoError(errno, target));

  UniqueFd live(open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (live.get() >= 0) {
    struct stat st {};
    if (fstat(live.get(), &st) == 0) {
      fchmod(out.get(), st.st_mode & 07777);
      if (fchown(out.get(), st.st_uid, st.st_gid) != 0) {
        // Only the owner may be kept where permitted; the mode is kept regardless.
      }
    }
    if (!TryLockExclusive(live.get())) return discard(SharingViolation(target));
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(out.get(), 0666 & ~mask);
  }
  if (rename(staged.c_str(), to.c_str()) != 0) return discard(ErrnoError(errno, target));
  SyncDirectory(DirectoryOf(to));
  live.reset();
  in.reset();
  if (unlink(from.c_str()) != 0) return ErrnoError(errno, source);
  return Status::OK();
}

}  // namespace marlwick::posix
