#include <memory>
#include <optional>

#include "platform/env.h"
#include "platform/path_rules.h"
#include "platform/swap_leftovers.h"
#include "platform/win32/application_window.h"
#include "platform/win32/batch_runner.h"
#include "platform/win32/board_channel.h"
#include "platform/win32/directory_watch.h"
#include "platform/win32/file_search.h"
#include "platform/win32/file_swap.h"
#include "platform/win32/instance_lock.h"
#include "platform/win32/stop_signals.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_file.h"
#include "platform/win32/windows_api.h"

// After windows.h: ShellExecuteA.
#include <shellapi.h>

namespace marlwick {
namespace {

using win32::LastError;
using win32::WindowsError;

// The application title: the name of the mutex and the caption of the application window.
constexpr char kAppTitle[] = "Marlwick";

// Where the components of a path begin: after "X:\", "\\server\share\", "\" or nothing.
size_t RootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':')
    return path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    size_t server_end = path.find_first_of("\\/", 2);
    if (server_end == std::string::npos) return path.size();
    size_t share_end = path.find_first_of("\\/", server_end + 1);
    return share_end == std::string::npos ? path.size() : share_end + 1;
  }
  return !path.empty() && IsPathSeparator(path[0]) ? 1 : 0;
}

// Rewrites each component of the path after its root with `name_of`, keeping the separators
// as written; false when a component names nothing.
template <typename NameOf>
bool RewriteComponents(const std::string& path, NameOf name_of, std::string* out) {
  size_t pos = RootLength(path);
  std::string result = path.substr(0, pos);
  while (pos < path.size()) {
    if (IsPathSeparator(path[pos])) {
      result += path[pos++];
      continue;
    }
    size_t end = path.find_first_of("\\/", pos);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(pos, end - pos);
    if (component == "." || component == "..") {
      result += component;
    } else {
      std::string name;
      if (!name_of(result + component, &name)) return false;
      result += name;
    }
    pos = end;
  }
  *out = result;
  return true;
}

// The entry a path names, as a directory search finds it; nullopt for none.
std::optional<DirEntry> EntryAt(const std::string& path) {
  std::vector<DirEntry> found;
  if (!win32::FindMatching(path, &found).ok() || found.empty()) return std::nullopt;
  return found.front();
}

class Win32Env : public Env {
 public:
  Status OpenFile(const std::string& path, Access access, Share share, Disposition disposition,
                  std::unique_ptr<File>* file) override {
    return win32::OpenWin32File(Existing(path), access, share, disposition, false, file);
  }

  Status OpenFileThroughLinks(const std::string& path, Access access, Share share,
                              Disposition disposition, std::unique_ptr<File>* file) override {
    return win32::OpenWin32File(Existing(path), access, share, disposition, true, file);
  }

  Status GetAttributes(const std::string& path, FileAttributes* attributes) override {
    *attributes = FileAttributes();
    WIN32_FIND_DATAA data{};
    std::string existing = Existing(path);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExA(existing.c_str(), GetFileExInfoStandard, &info)) {
      return LastError("query", path);
    }
    data.dwFileAttributes = info.dwFileAttributes;
    data.ftLastWriteTime = info.ftLastWriteTime;
    data.nFileSizeHigh = info.nFileSizeHigh;
    data.nFileSizeLow = info.nFileSizeLow;
    std::string name = win32::NamePart(existing);
    // A root or "X:" has no name of its own; it is no system file for that.
    if (name.empty()) name = "root";
    name.copy(data.cFileName, sizeof data.cFileName - 1);
    *attributes = win32::AttributesFromFindData(data);
    return Status::OK();
  }

  Status FindFiles(const std::string& pattern, const SearchFilter& filter,
                   std::vector<DirEntry>* entries) override {
    Status s = win32::FindMatching(pattern, entries);
    if (!s.ok()) return s;
    std::erase_if(*entries, [&](const DirEntry& e) { return !filter.Admits(e.attributes); });
    return Status::OK();
  }

  Status GetLongPath(const std::string& path, std::string* long_path) override {
    long_path->clear();
    auto stored = [](const std::string& prefix, std::string* name) {
      std::optional<DirEntry> entry = EntryAt(prefix);
      if (entry) *name = entry->name;
      return entry.has_value();
    };
    if (!RewriteComponents(path, stored, long_path)) {
      return WindowsError(ERROR_FILE_NOT_FOUND, "find", path);
    }
    return Status::OK();
  }

  Status GetShortPath(const std::string& path, std::string* short_path) override {
    short_path->clear();
    char buffer[MAX_PATH + 1];
    std::string existing = Existing(path);
    DWORD n = GetShortPathNameA(existing.c_str(), buffer, sizeof buffer);
    if (n == 0) return LastError("find", path);
    std::string from_system;
    if (n < sizeof buffer) {
      from_system.assign(buffer, n);
    } else {
      from_system.resize(n);
      n = GetShortPathNameA(existing.c_str(), from_system.data(), n);
      if (n == 0 || n >= from_system.size()) return LastError("find", path);
      from_system.resize(n);
    }
    // A volume without 8.3 names gives the long names back; those get the generated aliases,
    // as the directory search gives them.
    auto short_name = [](const std::string& prefix, std::string* name) {
      std::string last = win32::NamePart(prefix);
      if (IsShortName(last)) {
        *name = last;
        return true;
      }
      std::optional<DirEntry> entry = EntryAt(prefix);
      if (entry) *name = entry->short_name;
      return entry.has_value();
    };
    if (!RewriteComponents(from_system, short_name, short_path)) {
      return WindowsError(ERROR_FILE_NOT_FOUND, "find", path);
    }
    return Status::OK();
  }

  Status NativePath(const std::string& path, std::string* native) override {
    *native = Existing(path);
    return Status::OK();
  }

  Status CopyFile(const std::string& source, const std::string& target) override {
    return CopyContent(Existing(source), Existing(target), source, target);
  }

  Status DeleteFile(const std::string& path) override {
    if (!DeleteFileA(Existing(path).c_str())) return LastError("delete", path);
    return Status::OK();
  }

  Status ReplaceFile(const std::string& source, const std::string& target) override {
    return ReplaceFiles({{source, target}});
  }

  Status ReplaceFiles(const std::vector<FileReplacement>& replacements) override {
    std::vector<FileReplacement> existing;
    for (const FileReplacement& r : replacements) {
      existing.push_back({Existing(r.source), Existing(r.target), r.expected_stamp});
      sweep_.Once(win32::DirectoryPart(existing.back().target));
    }
    return win32::ReplaceWin32Files(existing);
  }

  Status CreateDirectory(const std::string& path) override {
    if (!CreateDirectoryA(path.c_str(), nullptr)) return LastError("create directory", path);
    return Status::OK();
  }

  Status StartBatch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) override {
    return win32::StartWin32Batch(batch_file, batch);
  }

  Status AcquireInstanceLock(const std::string& home_directory,
                             std::unique_ptr<InstanceLock>* lock) override {
    return win32::AcquireWin32InstanceLock(home_directory, kAppTitle, lock);
  }

  // A Windows run keeps the rights it was started with.
  Status BecomeOwnerOf(const std::string&) override { return Status::OK(); }
  void ActivatePrevInstance(const std::string& home_directory) override {
    win32::ActivateRunningCopy(home_directory, kAppTitle);
  }

  void WatchStopSignals() override { win32::WatchStopSignals(); }
  int StopSignal() override { return win32::ReceivedStopSignal(); }
  // Windows has no hang-up signal to read the configuration again by.
  void TreatHangUpAsReload() override {}
  bool TakeReloadRequest() override { return false; }
  bool WatcherOfBoard(const std::string& home_directory, int64_t* process) override {
    return win32::ChannelServerProcess(home_directory, process);
  }
  Status AskRunningCopy(const std::string& home_directory, std::string_view request, size_t limit,
                        std::string* answer) override {
    return win32::AskThroughChannel(home_directory, request, limit, answer);
  }
  Status OpenChangeWatch(std::unique_ptr<ChangeWatch>* watch) override {
    return win32::OpenDirectoryWatch(watch);
  }

  Status CheckCanWriteIn(const std::string& directory) override {
    // A handle that may add files to the directory is granted only where the user may write
    // there; it is closed at once.
    HANDLE handle = CreateFileA(Existing(directory).c_str(), FILE_ADD_FILE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError("write in", directory);
    CloseHandle(handle);
    return Status::OK();
  }

  bool ProgramInstalled(const std::string& program) override {
    if (program.empty()) return false;
    if (program.find_first_of("\\/:") != std::string::npos) {
      DWORD attributes = GetFileAttributesA(program.c_str());
      return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    // As cmd.exe finds a program: on the search path, ".exe" when the name has no extension
    // (the other PATHEXT kinds, .com, .bat and .cmd, are looked for after it).
    char found[MAX_PATH];
    for (const char* extension : {".exe", ".com", ".bat", ".cmd"}) {
      if (SearchPathA(nullptr, program.c_str(), extension, MAX_PATH, found, nullptr) > 0) {
        return true;
      }
    }
    return false;
  }

  Status OpenWebAddress(const std::string& address) override {
    // The result is a number above 32 on success, for historical reasons typed as a handle.
    HINSTANCE result =
        ShellExecuteA(GetActiveWindow(), "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    auto code = reinterpret_cast<uintptr_t>(result);
    if (code <= 32)
      return WindowsError(code == 0 ? ERROR_OUTOFMEMORY : GetLastError(), "open", address);
    return Status::OK();
  }

  LocalTime Now() override {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    LocalTime now;
    now.year = local.wYear;
    now.month = local.wMonth;
    now.day = local.wDay;
    now.weekday = local.wDayOfWeek;
    now.hour = local.wHour;
    now.minute = local.wMinute;
    now.second = local.wSecond;
    now.microsecond = local.wMilliseconds * 1000;
    TIME_ZONE_INFORMATION zone{};
    switch (GetTimeZoneInformation(&zone)) {
      case TIME_ZONE_ID_STANDARD:
        now.bias_minutes = static_cast<int>(zone.Bias + zone.StandardBias);
        break;
      case TIME_ZONE_ID_DAYLIGHT:
        now.bias_minutes = static_cast<int>(zone.Bias + zone.DaylightBias);
        break;
      case TIME_ZONE_ID_UNKNOWN:
        now.bias_minutes = static_cast<int>(zone.Bias);
        break;
      default:
        now.bias_known = false;
        break;
    }
    return now;
  }

  std::string TempDirectory() override {
    char buffer[MAX_PATH + 2];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    std::string directory = n > 0 && n < sizeof buffer ? std::string(buffer, n) : "";
    if (directory.empty()) directory = win32::DirectoryPart(ExecutablePath());
    // "C:\TEMP\" as "C:\TEMP"; a root keeps its separator.
    if (directory.size() > 3 && IsPathSeparator(directory.back())) directory.pop_back();
    return directory;
  }

  Status CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                              std::string* path) override {
    path->clear();
    char buffer[MAX_PATH + 1];
    if (GetTempFileNameA(directory.c_str(), prefix.c_str(), 0, buffer) == 0) {
      return LastError("create", directory);
    }
    *path = JoinAsWritten(directory, win32::NamePart(buffer));
    return Status::OK();
  }

  std::string ExecutablePath() override {
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
      DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return "marlwick.exe";
      if (n < buffer.size()) return buffer.substr(0, n);
      buffer.resize(buffer.size() * 2);
    }
  }

 private:
  // The path of the stored file a path names: the path itself, unless its last component is a
  // generated alias that only this layer knows (on a volume without 8.3 names).
  static std::string Existing(const std::string& path) {
    if (path.find('~') == std::string::npos ||
        GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ||
        !win32::IsMissing(GetLastError())) {
      return path;
    }
    return win32::ResolveAlias(path);
  }

  // A copy onto a target that another program holds fails before the target is touched: the
  // target is opened without sharing and emptied only then (which also refuses a copy of a
  // file onto itself, as the source is open). The source is read as the board shares it.
  static Status CopyContent(const std::string& from, const std::string& to,
                            const std::string& source, const std::string& target) {
    std::unique_ptr<File> in, out;
    Status s = win32::OpenWin32File(from, Access::kRead, Share::kDenyNone,
                                    Disposition::kOpenExisting, false, &in);
    if (!s.ok()) return s;
    s = win32::OpenWin32File(to, Access::kWrite, Share::kDenyReadWrite, Disposition::kOpenAlways,
                             false, &out);
    if (s.ok()) s = out->MakePrivate();
    if (!s.ok()) return s;
    s = out->Truncate(0);
    constexpr size_t kBlock = 1 << 16;
    std::string block;
    for (uint64_t at = 0; s.ok(); at += block.size()) {
      s = in->ReadAt(at, kBlock, &block);
      if (!s.ok() || block.empty()) break;
      s = out->WriteAt(at, block);
    }
    // Rebuilt from the system's code, so that a file in use still reads as one.
    if (!s.ok())
      return win32::WindowsError(static_cast<DWORD>(s.code()), "copy", source + " to " + target);
    return out->Close();
  }

  SwapLeftoverSweep sweep_{win32::RemoveSwapLeftovers};
};

}  // namespace

Env& Env::Default() {
  static Win32Env* env = new Win32Env();  // never destroyed: used until the process ends
  return *env;
}

}  // namespace marlwick
