#pragma once

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/win32/windows_api.h"

namespace marlwick::win32 {

// Share::kDenyNone is what the board's own programs use; no open of this layer lets others
// delete or rename a file it holds, so that nothing moves a file from under a reader.
DWORD ShareFlags(Share share);

// Opens a file with CreateFileA and the share mode asked for. A truncating open empties the
// file only once it is held, so a file that another program holds is never emptied under it.
// Without `follow_links` a symbolic link or other reparse point in the file's place is refused.
Status OpenWin32File(const std::string& path, Access access, Share share, Disposition disposition,
                     bool follow_links, std::unique_ptr<File>* file);

// Owns a kernel handle.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE h = handle_;
    handle_ = nullptr;
    return h;
  }
  // True when the old handle closed without an error (or there was none).
  bool reset(HANDLE handle = nullptr) {
    bool closed = true;
    if (valid()) closed = CloseHandle(handle_) != 0;
    handle_ = handle;
    return closed;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace marlwick::win32
