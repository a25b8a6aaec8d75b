#include "platform/win32/instance_lock.h"

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_file.h"

namespace marlwick::win32 {
namespace {

constexpr char kLockFileName[] = ".marlwick.lock";

class Win32InstanceLock : public InstanceLock {
 public:
  Win32InstanceLock(UniqueHandle file, UniqueHandle mutex)
      : file_(std::move(file)), mutex_(std::move(mutex)) {}

  // A later start brings this copy's window to the front itself (see ActivatePrevInstance);
  // nothing comes through the lock.
  bool TakeActivationRequest() override { return false; }
  // Watch mode is not built for Windows yet; no copy is ever a watcher.
  Status MarkAsWatcher() override { return Status::OK(); }
  // A window message cannot say who sent it: this copy serves only the request to come forward.
  Status TakeRequest(size_t, std::unique_ptr<CopyRequest>* request) override {
    request->reset();
    return Status::OK();
  }

 private:
  UniqueHandle file_;
  UniqueHandle mutex_;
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
  *lock = std::make_unique<Win32InstanceLock>(std::move(file), std::move(mutex));
  return Status::OK();
}

}  // namespace marlwick::win32
