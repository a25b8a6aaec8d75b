#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_file.h"

namespace marlwick::posix {
namespace {

class PosixInstanceLock : public InstanceLock {
 public:
  explicit PosixInstanceLock(int fd) : fd_(fd) {}
  ~PosixInstanceLock() override { close(fd_); }

 private:
  int fd_;
};

}  // namespace

Status AcquirePosixInstanceLock(const std::string& name, const std::string& temp_directory,
                                std::unique_ptr<InstanceLock>* lock) {
  lock->reset();
  // The runtime directory is private to the user; elsewhere the user id keeps two users'
  // copies apart, and a link planted in a shared directory is not followed.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string path =
      runtime != nullptr && *runtime != '\0'
          ? JoinPosix(runtime, name + ".lock")
          : JoinPosix(temp_directory, name + "-" + std::to_string(getuid()) + ".lock");
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return ErrnoError(errno, path);
  if (!posix::TryLockExclusive(fd)) {
    int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? posix::SharingViolation(path) : ErrnoError(error, path);
  }
  *lock = std::make_unique<PosixInstanceLock>(fd);
  return Status::OK();
}

}  // namespace marlwick::posix
