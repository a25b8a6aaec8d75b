#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_base.h"

namespace marlwick::testing_support {
namespace {

// Wine's own form of subst: its mount manager gives a drive letter to a Unix directory.
// DefineDosDevice names the letter in Wine too, but Wine's file system does not follow it.
constexpr DWORD kWineDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// The request's layout since Wine 6, followed by the Unix path.
struct WineUnixDrive {
  ULONG size;
  ULONG type;
  ULONG fs_type;
  DWORD serial;
  ULONGLONG unix_dev;
  WCHAR letter;
  USHORT mount_point_offset;
  USHORT device_offset;
  USHORT label_offset;
};

bool WineDefinesDrive(wchar_t letter, const char* unix_path) {
  HANDLE manager =
      CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  size_t path_size = unix_path == nullptr ? 0 : std::strlen(unix_path) + 1;
  std::vector<char> request(sizeof(WineUnixDrive) + path_size);
  WineUnixDrive drive{};
  drive.size = static_cast<ULONG>(request.size());
  drive.type = DRIVE_FIXED;
  drive.letter = letter;
  // Without a path the letter is removed.
  if (path_size > 0) {
    drive.mount_point_offset = sizeof(WineUnixDrive);
    std::memcpy(request.data() + sizeof(WineUnixDrive), unix_path, path_size);
  }
  std::memcpy(request.data(), &drive, sizeof drive);
  DWORD returned = 0;
  BOOL done = DeviceIoControl(manager, kWineDefineUnixDrive, request.data(),
                              static_cast<DWORD>(request.size()), nullptr, 0, &returned, nullptr);
  CloseHandle(manager);
  return done != FALSE;
}

// The Unix path of a Windows path, when the program runs under Wine.
std::optional<std::string> WineUnixPath(const std::wstring& path) {
  using Converter = char*(CDECL*)(LPCWSTR);
  auto convert = reinterpret_cast<Converter>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (convert == nullptr) return std::nullopt;
  char* unix_path = convert(path.c_str());
  if (unix_path == nullptr) return std::nullopt;
  std::string result = unix_path;
  HeapFree(GetProcessHeap(), 0, unix_path);
  return result;
}

// True when a file made in `directory` is seen through the drive `letter`.
bool DriveShows(wchar_t letter, const std::wstring& directory) {
  const std::wstring name = L"marlwick-drive-probe-" + std::to_wstring(GetCurrentProcessId());
  HANDLE probe = CreateFileW((directory + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  std::wstring through_drive = std::wstring(1, letter) + L":\\" + name;
  bool seen = GetFileAttributesW(through_drive.c_str()) != INVALID_FILE_ATTRIBUTES;
  CloseHandle(probe);
  return seen;
}

// Windows' temporary directory is usually long (C:\Users\name\AppData\Local\Temp), so the
// tests reach it through a drive letter of their own, as subst would, for the life of the
// test program.
class TempDrive {
 public:
  TempDrive() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return;
    target_.assign(buffer, length);
    while (target_.size() > 3 && target_.back() == L'\\') target_.pop_back();
    DWORD taken = GetLogicalDrives();
    // A letter a killed test program left still leads there: taken over, not left behind.
    for (wchar_t letter = L'Y'; letter >= L'G'; --letter) {
      if ((taken & (1u << (letter - L'A'))) != 0 && DriveShows(letter, target_)) {
        letter_ = letter;
        how_ = How::kLeftOver;
        return;
      }
    }
    for (wchar_t letter = L'Y'; letter >= L'G'; --letter) {
      if ((taken & (1u << (letter - L'A'))) == 0) {
        letter_ = letter;
        break;
      }
    }
    if (letter_ == 0) return;
    if (DefineDosDeviceW(0, Device().c_str(), target_.c_str())) {
      if (DriveShows(letter_, target_)) {
        how_ = How::kDosDevice;
        return;
      }
      DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, Device().c_str(),
                       target_.c_str());
    }
    std::optional<std::string> unix_path = WineUnixPath(target_);
    if (unix_path && WineDefinesDrive(letter_, unix_path->c_str())) {
      how_ = How::kWine;
      if (DriveShows(letter_, target_)) return;
      WineDefinesDrive(letter_, nullptr);
      how_ = How::kNone;
    }
  }

  ~TempDrive() {
    if (how_ == How::kDosDevice) {
      DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, Device().c_str(),
                       target_.c_str());
    } else if (how_ == How::kWine) {
      WineDefinesDrive(letter_, nullptr);
    } else if (how_ == How::kLeftOver) {
      DefineDosDeviceW(DDD_REMOVE_DEFINITION, Device().c_str(), nullptr);
      WineDefinesDrive(letter_, nullptr);
    }
  }

  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  // "X:\", or the temporary directory itself where no letter could be given.
  std::filesystem::path Root() const {
    if (how_ == How::kNone) return std::filesystem::temp_directory_path();
    return std::filesystem::path(Device() + L"\\");
  }

 private:
  enum class How { kNone, kDosDevice, kWine, kLeftOver };

  std::wstring Device() const { return std::wstring(1, letter_) + L":"; }

  std::wstring target_;
  wchar_t letter_ = 0;
  How how_ = How::kNone;
};

}  // namespace

std::filesystem::path TempBase() {
  static const TempDrive drive;
  return drive.Root();
}

}  // namespace marlwick::testing_support
