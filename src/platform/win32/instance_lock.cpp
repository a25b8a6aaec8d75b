#include "platform/win32/instance_lock.h"

#include "platform/win32/board_channel.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_file.h"

namespace marlwick::win32 {
namespace {

constexpr char kLockFileName[] = ".marlwick.lock";

class Win32InstanceLock : public InstanceLock {
 public:
  Win32InstanceLock(std::string home_directory, UniqueHandle file, UniqueHandle mutex)
      : home_directory_(std::move(home_directory)),
        file_(std::move(file)),
        mutex_(std::move(mutex)) {}

  // A later start brings this copy's window to the front itself (see ActivatePrevInstance);
  // nothing comes through the lock. A window message cannot say who sent it, so it serves
  // only that request.
  bool TakeActivationRequest() override { return false; }
  // The board's channel is this copy's: later starts find the watcher by it.
  Status MarkAsWatcher() override { return OpenChannelServer(home_directory_, &channel_); }
  Status TakeRequest(size_t limit, std::unique_ptr<CopyRequest>* request) override {
    request->reset();
    return channel_ ? channel_->TakeRequest(limit, request) : Status::OK();
  }

  Status AnnounceRequestsThrough(HANDLE port, ULONG_PTR key) {
    return channel_ ? channel_->AnnounceThrough(port, key) : Status::OK();
  }

 private:
  std::string home_directory_;
  UniqueHandle file_;
  UniqueHandle mutex_;
  std::unique_ptr<ChannelServer> channel_;  // a watcher's
};

}  // namespace

Status AcquireWin32InstanceLock(const std::string& home_directory, const std::string& app_title,
                                std::unique_ptr<InstanceLock>* lock) {
  lock->reset();
  std::string path = home_directory;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += kLockFileName;
  // Never through a link: the lock file is opened with write access, and a link planted in its
  // place could point anywhere.
  UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return LastError("open", path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return LastError("query", path);
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return UntrustedError(ERROR_CANT_ACCESS_FILE, "open", path,
                          "The lock file is a link or a directory");
  }
  UniqueHandle mutex(CreateMutexA(nullptr, TRUE, app_title.c_str()));
  *lock = std::make_unique<Win32InstanceLock>(home_directory, std::move(file), std::move(mutex));
  return Status::OK();
}

Status AnnounceRequestsThrough(InstanceLock& lock, HANDLE port, ULONG_PTR key) {
  auto* win32_lock = dynamic_cast<Win32InstanceLock*>(&lock);
  return win32_lock != nullptr ? win32_lock->AnnounceRequestsThrough(port, key) : Status::OK();
}

}  // namespace marlwick::win32
