#include "platform/win32/directory_watch.h"

#include <map>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "platform/win32/instance_lock.h"
#include "platform/win32/stop_signals.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_file.h"

namespace marlwick::win32 {
namespace {

constexpr DWORD kNotifyFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
constexpr DWORD kBufferBytes = 64 * 1024;
// The completion key of a later start's request; a stop request's is 0, a directory's its watch.
constexpr ULONG_PTR kRequestKey = ~ULONG_PTR{0};

// A name the system reports in UTF-16, as the board's 8-bit paths (the ANSI code page) have it.
std::string AnsiName(const wchar_t* name, size_t length) {
  int n =
      WideCharToMultiByte(CP_ACP, 0, name, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, name, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  }
  return out;
}

// Windows reports no close: a file added, written or renamed into place counts as written, and
// the held test of watch mode finds one that a program still has open.
ChangeKind KindOf(DWORD action) {
  switch (action) {
    case FILE_ACTION_REMOVED:
    case FILE_ACTION_RENAMED_OLD_NAME:
      return ChangeKind::kRemoved;
    case FILE_ACTION_RENAMED_NEW_NAME:
      return ChangeKind::kMovedIn;
    default:
      return ChangeKind::kWritten;
  }
}

struct WatchedDirectory {
  UniqueHandle handle;
  OVERLAPPED overlapped{};
  std::vector<DWORD> buffer = std::vector<DWORD>(kBufferBytes / sizeof(DWORD));
};

class DirectoryWatch : public ChangeWatch {
 public:
  explicit DirectoryWatch(HANDLE port) : port_(port) { WakeOnStopRequest(port_.get()); }
  ~DirectoryWatch() override {
    WakeOnStopRequest(nullptr);
    while (!watched_.empty()) Remove(watched_.begin()->first);
  }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  Status Add(const std::string& directory, int* watch, bool* at_limit) override {
    *at_limit = false;
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(directory.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return LastError("watch", directory);
    std::string key = UpperCase(full);
    if (auto found = ids_.find(key); found != ids_.end()) {
      *watch = found->second;
      return Status::OK();
    }
    UniqueHandle handle(CreateFileA(
        full, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle.valid()) return LastError("watch", directory);
    int id = next_id_++;
    if (CreateIoCompletionPort(handle.get(), port_.get(), static_cast<ULONG_PTR>(id), 0) ==
        nullptr) {
      return LastError("watch", directory);
    }
    auto watched = std::make_unique<WatchedDirectory>();
    watched->handle = std::move(handle);
    if (!Issue(*watched)) return LastError("watch", directory);
    watched_[id] = std::move(watched);
    ids_[key] = id;
    keys_[id] = key;
    *watch = id;
    return Status::OK();
  }

  void Remove(int watch) override {
    auto found = watched_.find(watch);
    if (found == watched_.end()) return;
    WatchedDirectory& watched = *found->second;
    // The read is cancelled and waited for, so that its buffer outlives it; the packet it
    // leaves on the port names a watch that is gone and is passed over.
    CancelIoEx(watched.handle.get(), &watched.overlapped);
    DWORD ignored = 0;
    GetOverlappedResult(watched.handle.get(), &watched.overlapped, &ignored, TRUE);
    ids_.erase(keys_[watch]);
    keys_.erase(watch);
    watched_.erase(found);
  }

  Status WakeForRequests(InstanceLock& lock) override {
    return AnnounceRequestsThrough(lock, port_.get(), kRequestKey);
  }

  Status Wait(std::chrono::milliseconds timeout, std::vector<Change>* changes) override {
    if (ReceivedStopSignal() != 0) return Status::OK();
    OVERLAPPED_ENTRY entries[16];
    ULONG count = 0;
    DWORD limit = static_cast<DWORD>(std::min<int64_t>(timeout.count(), INFINITE - 1));
    if (!GetQueuedCompletionStatusEx(port_.get(), entries, 16, &count, limit, FALSE)) {
      return GetLastError() == WAIT_TIMEOUT ? Status::OK() : LastError("wait", "changes");
    }
    for (ULONG i = 0; i < count; ++i) {
      if (entries[i].lpCompletionKey == kRequestKey) {
        changes->push_back(Change{-1, ChangeKind::kRequest, ""});
        continue;
      }
      auto found = watched_.find(static_cast<int>(entries[i].lpCompletionKey));
      if (found == watched_.end()) continue;  // the stop request's wake, or a watch gone
      Take(found->first, *found->second, changes);
    }
    return Status::OK();
  }

 private:
  bool Issue(WatchedDirectory& watched) {
    watched.overlapped = OVERLAPPED{};
    return ReadDirectoryChangesW(watched.handle.get(), watched.buffer.data(), kBufferBytes, FALSE,
                                 kNotifyFilter, nullptr, &watched.overlapped, nullptr) != 0;
  }

  // The changes one completed read holds, and the next read issued.
  void Take(int id, WatchedDirectory& watched, std::vector<Change>* changes) {
    DWORD bytes = 0;
    if (!GetOverlappedResult(watched.handle.get(), &watched.overlapped, &bytes, FALSE)) {
      changes->push_back(Change{id, ChangeKind::kDirectoryGone, ""});
      return;
    }
    if (bytes == 0) {
      // More changes than the buffer holds: the system kept none of them.
      changes->push_back(Change{-1, ChangeKind::kLost, ""});
    } else {
      const auto* base = reinterpret_cast<const char*>(watched.buffer.data());
      for (DWORD at = 0;;) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + at);
        changes->push_back(Change{id, KindOf(info->Action),
                                  AnsiName(info->FileName, info->FileNameLength / sizeof(WCHAR))});
        if (info->NextEntryOffset == 0) break;
        at += info->NextEntryOffset;
      }
    }
    if (!Issue(watched)) changes->push_back(Change{id, ChangeKind::kDirectoryGone, ""});
  }

  UniqueHandle port_;
  std::map<int, std::unique_ptr<WatchedDirectory>> watched_;
  std::map<std::string, int> ids_;  // by the directory's full path, upper case
  std::map<int, std::string> keys_;
  int next_id_ = 1;  // 0 is the stop request's wake
};

}  // namespace

Status OpenDirectoryWatch(std::unique_ptr<ChangeWatch>* watch) {
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (port == nullptr) return LastError("create", "a completion port");
  *watch = std::make_unique<DirectoryWatch>(port);
  return Status::OK();
}

}  // namespace marlwick::win32
