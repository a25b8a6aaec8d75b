#include "platform/win32/application_window.h"

#include "platform/win32/win32_file.h"

namespace marlwick::win32 {
namespace {

// A board is its home directory's file identity, so every path to it (a mapped drive, a short
// name) names the same board, like the device and inode on POSIX. Window properties hold
// pointer-sized numbers, so the identity takes two of them.
constexpr char kVolumeProperty[] = "MarlwickBoardVolume";
constexpr char kDirectoryProperty[] = "MarlwickBoardDirectory";
constexpr char kMainWindowProperty[] = "MarlwickMainWindow";

struct BoardIdentity {
  uintptr_t volume = 0;
  uintptr_t directory = 0;
};

bool IdentityOf(const std::string& home_directory, BoardIdentity* identity) {
  UniqueHandle handle(CreateFileA(home_directory.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &info)) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->directory = (static_cast<uintptr_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

uintptr_t Property(HWND window, const char* name) {
  return reinterpret_cast<uintptr_t>(GetPropA(window, name));
}

}  // namespace

void MarkApplicationWindow(HWND application_window, HWND main_window,
                           const std::string& home_directory) {
  BoardIdentity identity;
  if (!IdentityOf(home_directory, &identity)) return;
  SetPropA(application_window, kVolumeProperty, reinterpret_cast<HANDLE>(identity.volume));
  SetPropA(application_window, kDirectoryProperty, reinterpret_cast<HANDLE>(identity.directory));
  SetPropA(application_window, kMainWindowProperty, main_window);
}

void ActivateRunningCopy(const std::string& home_directory, const std::string& app_title) {
  BoardIdentity identity;
  if (!IdentityOf(home_directory, &identity)) return;
  // Copies for other boards own such windows too; this copy owns none yet.
  HWND found = nullptr;
  while ((found = FindWindowExA(nullptr, found, kApplicationWindowClass, app_title.c_str()))) {
    if (Property(found, kVolumeProperty) != identity.volume ||
        Property(found, kDirectoryProperty) != identity.directory) {
      continue;
    }
    HWND main_window = static_cast<HWND>(GetPropA(found, kMainWindowProperty));
    if (main_window == nullptr || !IsWindow(main_window)) return;
    OpenIcon(main_window);
    SetForegroundWindow(main_window);
    ShowWindow(main_window, IsIconic(main_window) ? SW_RESTORE : SW_SHOW);
    return;
  }
}

}  // namespace marlwick::win32
