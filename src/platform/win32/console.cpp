#include "platform/console.h"

#include <cstdio>

#include "platform/win32/windows_api.h"

namespace marlwick {
namespace {

// A handle the process can write to: a console, a file or a pipe. A desktop program started
// from Explorer or a shortcut has none.
bool Reaches(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

ConsoleReach ReachConsole() {
  bool output = Reaches(STD_OUTPUT_HANDLE);
  bool error = Reaches(STD_ERROR_HANDLE);
  // Redirected by the caller, or a console program: the C library has them already.
  if (output || error) return ConsoleReach::kOwn;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return ConsoleReach::kNone;
  // The C library found no streams at start-up; they are opened on the joined console now.
  // The C++ streams write through them.
  if (std::freopen("CONOUT$", "w", stdout) == nullptr ||
      std::freopen("CONOUT$", "w", stderr) == nullptr) {
    FreeConsole();
    return ConsoleReach::kNone;
  }
  return ConsoleReach::kBorrowed;
}

void LeaveBorrowedConsole(ConsoleReach reach) {
  if (reach != ConsoleReach::kBorrowed) return;
  std::fflush(stdout);
  std::fflush(stderr);
  FreeConsole();
}

}  // namespace marlwick
