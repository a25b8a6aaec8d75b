#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/unique_fd.h"

namespace marlwick::posix {
namespace {

constexpr char kLockFileName[] = ".marlwick.lock";
constexpr off_t kWatcherMarkByte = 1;

// The abstract socket address of a board: named by its home directory's device and inode, so
// that every path to the directory (a link, a bind mount) names the same board.
bool BoardSocketAddress(const std::string& home_directory, sockaddr_un* address,
                        socklen_t* length) {
  struct stat st {};
  if (stat(home_directory.c_str(), &st) != 0) return false;
  char name[64];
  int n = std::snprintf(name, sizeof name, "marlwick-%llx-%llx",
                        static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino));
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  // The leading zero byte puts the name in the abstract namespace: nothing on disk to clean.
  address->sun_path[0] = '\0';
  std::copy(name, name + n, address->sun_path + 1);
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return true;
}

// The process at the other end of a connected socket, when it runs as `owner` or as root.
bool PeerIsOwnerOrRoot(int fd, uid_t owner, uid_t* peer) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  *peer = credentials.uid;
  return credentials.uid == 0 || credentials.uid == owner;
}

// Reads from `fd` until the peer closes its side, up to `limit` bytes and one more (so that
// too much shows), waiting at most `timeout_ms` between two reads (-1: as long as it takes, up
// to a stop signal).
Status ReadToEnd(int fd, size_t limit, int timeout_ms, std::string* bytes) {
  bytes->clear();
  char buffer[16 * 1024];
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) {
      if (ReceivedStopSignal() != 0)
        return Status::Error(EINTR, "Stopped while waiting for the answer");
      continue;
    }
    if (ready <= 0) return Status::Error(ETIMEDOUT, "The other copy sent nothing in time");
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return ErrnoError(errno, "read", "the board's channel");
    if (n == 0) return Status::OK();
    bytes->append(buffer, static_cast<size_t>(n));
    if (bytes->size() > limit) return Status::OK();
  }
}

// Writes all of `bytes`, never raising SIGPIPE, waiting at most ten seconds between two writes.
Status WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    pollfd waiting{fd, POLLOUT, 0};
    if (poll(&waiting, 1, 10'000) <= 0) {
      return Status::Error(ETIMEDOUT, "The other copy takes no answer");
    }
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return ErrnoError(errno, "send", "the board's channel");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status::OK();
}

class PosixCopyRequest : public CopyRequest {
 public:
  // Takes over the connection `fd`.
  PosixCopyRequest(int fd, std::string bytes) : fd_(fd), bytes_(std::move(bytes)) {}
  const std::string& bytes() const override { return bytes_; }
  Status Answer(std::string_view answer) override {
    Status s = WriteAll(fd_.get(), answer);
    fd_.reset();
    return s;
  }

 private:
  UniqueFd fd_;
  std::string bytes_;
};

class PosixInstanceLock : public InstanceLock {
 public:
  PosixInstanceLock(int lock_fd, int listen_fd, uid_t owner)
      : lock_fd_(lock_fd), listen_fd_(listen_fd), owner_(owner) {}

  int listen_fd() const { return listen_fd_.get(); }

  Status TakeRequest(size_t limit, std::unique_ptr<CopyRequest>* request) override {
    request->reset();
    if (listen_fd_.get() < 0) return Status::OK();
    pollfd waiting{listen_fd_.get(), POLLIN, 0};
    if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) return Status::OK();
    UniqueFd peer(accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (peer.get() < 0) return Status::OK();
    uid_t who = 0;
    if (!PeerIsOwnerOrRoot(peer.get(), owner_, &who)) {
      return UntrustedError(EPERM, "serve", "the board's channel", "",
                            "A request from user " + std::to_string(who) +
                                ", who is neither the board's owner nor root, was refused");
    }
    // A request is a few bytes sent at once; a peer that dawdles is not waited for long.
    std::string bytes;
    Status read = ReadToEnd(peer.get(), limit, 2000, &bytes);
    if (!read.ok()) return read;
    *request = std::make_unique<PosixCopyRequest>(peer.release(), std::move(bytes));
    return Status::OK();
  }

  bool TakeActivationRequest() override {
    if (listen_fd_.get() < 0) return false;
    // Asked between every two files of a scan: a failing accept would still make and drop a
    // socket each time, a look at the queue costs next to nothing.
    pollfd waiting{listen_fd_.get(), POLLIN, 0};
    if (poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) return false;
    int peer = accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) return false;
    // The connection is the whole request; nothing is read from it.
    close(peer);
    return true;
  }

  // A read lock of the record kind on the lock file's second byte: the kernel keeps it with
  // the flock and tells any process that asks who holds it (WatcherHoldingLock). The kernel
  // drops such a lock as soon as this process closes any descriptor of the file, so nothing
  // else in the watcher may open .marlwick.lock.
  Status MarkAsWatcher() override {
    struct flock mark {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = kWatcherMarkByte;
    mark.l_len = 1;
    if (fcntl(lock_fd_.get(), F_SETLK, &mark) != 0)
      return ErrnoError(errno, "fcntl", kLockFileName);
    return Status::OK();
  }

 private:
  UniqueFd lock_fd_;
  UniqueFd listen_fd_;
  uid_t owner_;  // the home directory's owner when the lock was taken
};

// What stands in the lock file's place when it is not a regular file.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Opens the lock file without following a link and without waiting (a FIFO would hang an
// open that waits), creating it as every new file is created (a root run gives it to the
// directory's owner). Anything but a regular file of one name is refused as untrusted.
// flock needs no write access, so a lock file another user made serves as it is; one of ours
// is made writable for the board's group too, whatever the umask, so that a cron run and a
// login start exclude each other whoever came first.
Status OpenLockFile(const std::string& path, UniqueFd* fd) {
  fd->reset(OpenOrCreate(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd->get() < 0) {
    if (errno == ELOOP) {
      return UntrustedError(ELOOP, "open", path, "", "The lock file is a symbolic link");
    }
    return ErrnoError(errno, "open", path);
  }
  struct stat st {};
  if (fstat(fd->get(), &st) != 0) return ErrnoError(errno, "fstat", path);
  if (!S_ISREG(st.st_mode)) {
    return UntrustedError(EINVAL, "open", path, "",
                          std::string("The lock file is ") + KindOf(st.st_mode));
  }
  if (st.st_nlink != 1) {
    return UntrustedError(EMLINK, "open", path, "",
                          "The lock file: " + Status::ExtraNamesText(st.st_nlink));
  }
  if (st.st_uid == geteuid()) fchmod(fd->get(), 0664);
  return Status::OK();
}

int ListenForKnocks(const std::string& home_directory) {
  sockaddr_un address{};
  socklen_t length = 0;
  if (!BoardSocketAddress(home_directory, &address, &length)) return -1;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return -1;
  // A name already taken (by anything) only costs the coming to the front.
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return -1;
  if (listen(fd.get(), 4) != 0) return -1;
  int result = fd.get();
  fd.release();
  return result;
}

}  // namespace

Status AcquirePosixInstanceLock(const std::string& home_directory,
                                std::unique_ptr<InstanceLock>* lock) {
  lock->reset();
  std::string path = JoinPosix(home_directory, kLockFileName);
  UniqueFd fd;
  Status opened = OpenLockFile(path, &fd);
  if (!opened.ok()) return opened;
  if (!TryLockExclusive(fd.get())) {
    int error = errno;
    return error == EWOULDBLOCK ? SharingViolation(path) : ErrnoError(error, "flock", path);
  }
  struct stat home {};
  if (stat(home_directory.c_str(), &home) != 0) return ErrnoError(errno, "stat", home_directory);
  int lock_fd = fd.get();
  fd.release();
  *lock =
      std::make_unique<PosixInstanceLock>(lock_fd, ListenForKnocks(home_directory), home.st_uid);
  return Status::OK();
}

bool WatcherHoldingLock(const std::string& home_directory, int64_t* process) {
  std::string path = JoinPosix(home_directory, kLockFileName);
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct flock asked {};
  asked.l_type = F_WRLCK;
  asked.l_whence = SEEK_SET;
  asked.l_start = kWatcherMarkByte;
  asked.l_len = 1;
  if (fcntl(fd.get(), F_GETLK, &asked) != 0 || asked.l_type == F_UNLCK) return false;
  *process = asked.l_pid;
  return true;
}

int RequestDescriptor(const InstanceLock& lock) {
  const auto* posix_lock = dynamic_cast<const PosixInstanceLock*>(&lock);
  return posix_lock != nullptr ? posix_lock->listen_fd() : -1;
}

Status AskPosixRunningCopy(const std::string& home_directory, std::string_view request,
                           size_t limit, std::string* answer) {
  answer->clear();
  sockaddr_un address{};
  socklen_t length = 0;
  struct stat home {};
  if (stat(home_directory.c_str(), &home) != 0 ||
      !BoardSocketAddress(home_directory, &address, &length)) {
    return ErrnoError(errno, "stat", home_directory);
  }
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return ErrnoError(errno, "socket", "the board's channel");
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    return ErrnoError(errno, "connect", "the board's channel");
  }
  // Any local user can take an abstract name first: only the board's owner or root is believed.
  uid_t who = 0;
  if (!PeerIsOwnerOrRoot(fd.get(), home.st_uid, &who)) {
    return UntrustedError(EPERM, "ask", "the board's channel", "",
                          "The copy that answers for this board runs as user " +
                              std::to_string(who) + ", neither the board's owner nor root");
  }
  Status s = WriteAll(fd.get(), request);
  if (s.ok()) shutdown(fd.get(), SHUT_WR);
  if (s.ok()) s = ReadToEnd(fd.get(), limit, -1, answer);
  return s;
}

void KnockOnRunningCopy(const std::string& home_directory) {
  sockaddr_un address{};
  socklen_t length = 0;
  if (!BoardSocketAddress(home_directory, &address, &length)) return;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return;
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    // Nobody listens, or the running copy's queue is full: it is left alone.
  }
}

}  // namespace marlwick::posix
