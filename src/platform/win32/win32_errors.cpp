#include "platform/win32/win32_errors.h"

namespace marlwick::win32 {
namespace {

std::string SystemText(DWORD code) {
  char* buffer = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "";
  LocalFree(buffer);
  // The system's texts end in a full stop and a line break; the log line goes on after them.
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "Windows error " + std::to_string(code) : text;
}

}  // namespace

Status WindowsError(DWORD code, const std::string& path) {
  std::string text = SystemText(code);
  if (!path.empty()) text += ": " + path;
  int number = static_cast<int>(code);
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
    return Status::SharingViolation(number, text);
  }
  if (IsMissing(code)) return Status::NotFound(number, text);
  return Status::Error(number, text);
}

Status LastError(const std::string& path) { return WindowsError(GetLastError(), path); }

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace marlwick::win32
