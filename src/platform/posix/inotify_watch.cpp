#include "platform/posix/inotify_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "platform/posix/instance_lock.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/unique_fd.h"

namespace marlwick::posix {
namespace {

constexpr uint32_t kWatchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY |
                                    IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF |
                                    IN_ONLYDIR | IN_EXCL_UNLINK;

// What an event says of a file, or of the directory itself; nullopt for what watch mode has
// no use for (a subdirectory's changes).
std::optional<ChangeKind> KindOf(uint32_t mask) {
  if (mask & IN_Q_OVERFLOW) return ChangeKind::kLost;
  if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
    return ChangeKind::kDirectoryGone;
  }
  if (mask & IN_ISDIR) return std::nullopt;
  if (mask & IN_CLOSE_WRITE) return ChangeKind::kWritten;
  if (mask & IN_MOVED_TO) return ChangeKind::kMovedIn;
  if (mask & (IN_DELETE | IN_MOVED_FROM)) return ChangeKind::kRemoved;
  return ChangeKind::kTouched;
}

class InotifyWatch : public ChangeWatch {
 public:
  InotifyWatch(DirectoryResolver resolve, int fd) : resolve_(std::move(resolve)), fd_(fd) {}

  Status Add(const std::string& directory, int* watch, bool* at_limit) override {
    *at_limit = false;
    std::string native;
    Status s = resolve_(directory, &native);
    if (!s.ok()) return s;
    int wd = inotify_add_watch(fd_.get(), native.c_str(), kWatchedEvents);
    if (wd < 0) {
      // The kernel's limit on watches per user (fs.inotify.max_user_watches).
      *at_limit = errno == ENOSPC;
      return ErrnoError(errno, "watch", directory, native);
    }
    *watch = wd;
    directories_[wd] = native;
    return Status::OK();
  }

  Status WakeForRequests(InstanceLock& lock) override {
    requests_fd_ = RequestDescriptor(lock);
    return Status::OK();
  }

  void Remove(int watch) override {
    inotify_rm_watch(fd_.get(), watch);
    directories_.erase(watch);
  }

  Status Wait(std::chrono::milliseconds timeout, std::vector<Change>* changes) override {
    // The stop and reload signals are held back from the check until the sleep, which lets
    // them in: one that came just before cannot be slept through.
    sigset_t held = StopAndReloadSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &held, &before);
    int ready = 0;
    pollfd waiting[2] = {{fd_.get(), POLLIN, 0}, {requests_fd_, POLLIN, 0}};
    if (!SignalWaiting()) {
      timespec limit{};
      limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
      limit.tv_nsec = static_cast<long>(timeout.count() % 1000) * 1'000'000;
      ready = ppoll(waiting, requests_fd_ >= 0 ? 2 : 1, &limit, &before);
    }
    int error = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (ready < 0 && error != EINTR) return ErrnoError(error, "ppoll", "inotify");
    if (ready <= 0) return Status::OK();
    if (requests_fd_ >= 0 && (waiting[1].revents & POLLIN)) {
      changes->push_back(Change{-1, ChangeKind::kRequest, ""});
    }
    return (waiting[0].revents & POLLIN) ? ReadChanges(changes) : Status::OK();
  }

 private:
  // Every event waiting on the descriptor.
  Status ReadChanges(std::vector<Change>* changes) {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      ssize_t n = read(fd_.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return Status::OK();
        return ErrnoError(errno, "read", "inotify");
      }
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        std::optional<ChangeKind> kind = KindOf(event->mask);
        if (!kind) continue;
        std::string name =
            event->len > 0 ? std::string(event->name, strnlen(event->name, event->len)) : "";
        // A link, symbolic or hard, is made whole at once: no one writes to it and closes it.
        if ((event->mask & IN_CREATE) && MadeWhole(event->wd, name)) kind = ChangeKind::kWritten;
        changes->push_back(Change{*kind == ChangeKind::kLost ? -1 : event->wd, *kind, name});
      }
    }
  }

  bool MadeWhole(int watch, const std::string& name) const {
    auto found = directories_.find(watch);
    struct stat st {};
    return found != directories_.end() && lstat((found->second + "/" + name).c_str(), &st) == 0 &&
           (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1));
  }

  DirectoryResolver resolve_;
  UniqueFd fd_;
  std::map<int, std::string> directories_;  // each watch's directory on this system
  int requests_fd_ = -1;                    // the lock holder's channel, not ours to close
};

}  // namespace

Status OpenInotifyWatch(DirectoryResolver resolve, std::unique_ptr<ChangeWatch>* watch) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return ErrnoError(errno, "inotify_init1", "");
  *watch = std::make_unique<InotifyWatch>(std::move(resolve), fd);
  return Status::OK();
}

}  // namespace marlwick::posix
