/*
 * Implements File over a Windows handle. OpenWin32File opens the path with CreateFileA, inspects
 * the opened handle for a reparse point or extra hard links, empties it for kCreateAlways only
 * once held, and hands the handle to a Win32File that owns it through UniqueHandle. Reads and
 * writes carry their offset in an OVERLAPPED on every call and split transfers into chunks of at
 * most kMaxTransfer, so only append-only handles depend on where the system puts a write.
 */
#include "platform/win32/win32_file.h"

#include "platform/win32/win32_errors.h"

namespace marlwick::win32 {
namespace {

// One ReadFile or WriteFile moves at most this much, so that a DWORD count never overflows.
constexpr size_t kMaxTransfer = 1u << 30;

// Splits the 64-bit offset into two DWORD halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

class Win32File : public File {
 public:
  Win32File(HANDLE handle, std::string path, bool append_only)
      : handle_(handle), path_(std::move(path)), append_only_(append_only) {}
  ~Win32File() override { Close(); }

  Status ReadAt(uint64_t offset, size_t n, std::string* out) override {
    // Grown, not filled: a buffer read into again costs no clearing.
    out->resize(n);
    size_t done = 0;
    while (done < n) {
      OVERLAPPED position = At(offset + done);
      DWORD got = 0;
      // Reading 3 GiB takes three calls of 1 GiB each.
      DWORD want = static_cast<DWORD>(std::min(n - done, kMaxTransfer));
      if (!ReadFile(handle_.get(), out->data() + done, want, &got, &position)) {
        DWORD error = GetLastError();
        // A read at or past the end reports ERROR_HANDLE_EOF; like a zero count it ends the loop,
        // and the string is shrunk to the bytes read, so a result shorter than n means the end was
        // reached.
        if (error == ERROR_HANDLE_EOF) break;
        // On any other error the string keeps the bytes read before the failure.
        out->resize(done);
        return WindowsError(error, "read", path_);
      }
      if (got == 0) break;
      done += got;
    }
    out->resize(done);
    return Status::OK();
  }

  Status WriteAt(uint64_t offset, std::string_view data) override {
    for (size_t done = 0; done < data.size();) {
      OVERLAPPED position = At(offset + done);
      DWORD put = 0;
      DWORD want = static_cast<DWORD>(std::min(data.size() - done, kMaxTransfer));
      if (!WriteFile(handle_.get(), data.data() + done, want, &put, &position)) {
        return LastError("write", path_);
      }
      // A write that moves fewer bytes than asked continues from where it stopped.
      done += put;
    }
    return Status::OK();
  }

  Status Append(std::string_view data) override {
    // Without append access the end is found from the current size and the data is written there
    // by offset.
    if (!append_only_) {
      uint64_t size = 0;
      Status s = Size(&size);
      return s.ok() ? WriteAt(size, data) : s;
    }
    // A handle with append access only writes at the end as it is at each write, whoever else
    // appends in between.
    for (size_t done = 0; done < data.size();) {
      DWORD put = 0;
      DWORD want = static_cast<DWORD>(std::min(data.size() - done, kMaxTransfer));
      // No OVERLAPPED: a handle opened with FILE_APPEND_DATA and no FILE_WRITE_DATA has the system
      // place each write at the end.
      if (!WriteFile(handle_.get(), data.data() + done, want, &put, nullptr)) {
        return LastError("write", path_);
      }
      done += put;
    }
    return Status::OK();
  }

  Status Size(uint64_t* size) override {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(handle_.get(), &value)) return LastError("query", path_);
    *size = static_cast<uint64_t>(value.QuadPart);
    return Status::OK();
  }

  Status Truncate(uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end)) {
      return LastError("truncate", path_);
    }
    return Status::OK();
  }

  Status Sync() override {
    if (!FlushFileBuffers(handle_.get())) return LastError("flush", path_);
    return Status::OK();
  }

  // Owners and modes are the volume's access lists, which a run leaves as the board set them;
  // the names are counted.
  Status CheckPrivate() override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle_.get(), &info)) return LastError("query", path_);
    // More than one name on the file makes it untrusted.
    if (info.nNumberOfLinks > 1) {
      return UntrustedError(ERROR_CANT_ACCESS_FILE, "check", path_,
                            Status::ExtraNamesText(info.nNumberOfLinks));
    }
    return Status::OK();
  }

  // Nothing is changed here; the same check as CheckPrivate is all it does.
  Status MakePrivate() override { return CheckPrivate(); }

  Status Close() override {
    // A second Close, such as the destructor's after an explicit one, returns OK.
    if (!handle_.valid()) return Status::OK();
    // reset clears the handle even when CloseHandle fails, so the failure is reported once.
    if (!handle_.reset()) return LastError("close", path_);
    return Status::OK();
  }

 private:
  UniqueHandle handle_;
  std::string path_;
  bool append_only_;
};

DWORD AccessFlags(Access access) {
  switch (access) {
    case Access::kRead:
      return GENERIC_READ;
    case Access::kWrite:
      return GENERIC_WRITE;
    case Access::kReadWrite:
      return GENERIC_READ | GENERIC_WRITE;
    case Access::kAppend:
      // Append access alone is what lets Append write without an offset.
      return FILE_APPEND_DATA | SYNCHRONIZE;
  }
  // Reached only for a value outside the enum.
  return GENERIC_READ;
}

}  // namespace

DWORD ShareFlags(Share share) {
  switch (share) {
    case Share::kDenyNone:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case Share::kDenyRead:
      return FILE_SHARE_WRITE;
    case Share::kDenyWrite:
      return FILE_SHARE_READ;
    case Share::kDenyReadWrite:
      return 0;
  }
  return 0;
}

Status OpenWin32File(const std::string& path, Access access, Share share, Disposition disposition,
                     bool follow_links, std::unique_ptr<File>* file) {
  file->reset();
  // CREATE_ALWAYS would refuse a hidden file and reset its attributes; the file is emptied
  // below instead, once this open holds it.
  DWORD creation = disposition == Disposition::kOpenExisting ? OPEN_EXISTING : OPEN_ALWAYS;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target, which lets the
  // attribute test below see it.
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  UniqueHandle handle(CreateFileA(path.c_str(), AccessFlags(access), ShareFlags(share), nullptr,
                                  creation, flags, nullptr));
  if (!handle.valid()) return LastError("open", path);
  BY_HANDLE_FILE_INFORMATION info{};
  // On each early return the UniqueHandle closes the opened handle.
  if (!GetFileInformationByHandle(handle.get(), &info)) return LastError("query", path);
  if (!follow_links && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return UntrustedError(ERROR_CANT_ACCESS_FILE, "open", path, "Is a link, not followed here");
  }
  // A file written under a work name has that name only.
  bool writes = access != Access::kRead || disposition == Disposition::kCreateAlways;
  if (!follow_links && writes && info.nNumberOfLinks > 1) {
    return UntrustedError(ERROR_CANT_ACCESS_FILE, "open", path,
                          Status::ExtraNamesText(info.nNumberOfLinks) + ", not written here");
  }
  if (disposition == Disposition::kCreateAlways) {
    FILE_END_OF_FILE_INFO end{};
    if (!SetFileInformationByHandle(handle.get(), FileEndOfFileInfo, &end, sizeof end)) {
      return LastError("truncate", path);
    }
  }
  *file = std::make_unique<Win32File>(handle.release(), path, access == Access::kAppend);
  return Status::OK();
}

}  // namespace marlwick::win32
