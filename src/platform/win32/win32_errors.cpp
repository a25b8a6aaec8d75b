/*
 * Turns Windows error codes into the layer's Status values. WindowsError sorts a code into a kind,
 * then attaches the code's symbolic name from a fixed table and the system's message text with its
 * trailing punctuation trimmed. LastError feeds it the calling thread's last error, and
 * UntrustedError keeps the code's name but puts the caller's reason where the system text would
 * go.
 */
#include "platform/win32/win32_errors.h"

namespace marlwick::win32 {
namespace {

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer and stores its address
// through the pointer passed, which is why it is released with LocalFree; a failed lookup leaves
// it null with length zero, giving an empty text.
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
  // A code the system has no text for, such as 1234, reads "Windows error 1234".
  return text.empty() ? "Windows error " + std::to_string(code) : text;
}

// The names of the codes a file operation meets; others are named by their number.
std::string CodeName(DWORD code) {
  struct Named {
    DWORD code;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
      {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND"},
      {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
      {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE"},
      {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY"},
      {ERROR_OUTOFMEMORY, "ERROR_OUTOFMEMORY"},
      {ERROR_INVALID_DRIVE, "ERROR_INVALID_DRIVE"},
      {ERROR_WRITE_PROTECT, "ERROR_WRITE_PROTECT"},
      {ERROR_NOT_READY, "ERROR_NOT_READY"},
      {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"},
      {ERROR_LOCK_VIOLATION, "ERROR_LOCK_VIOLATION"},
      {ERROR_HANDLE_DISK_FULL, "ERROR_HANDLE_DISK_FULL"},
      {ERROR_DISK_FULL, "ERROR_DISK_FULL"},
      {ERROR_BAD_NETPATH, "ERROR_BAD_NETPATH"},
      {ERROR_NETWORK_ACCESS_DENIED, "ERROR_NETWORK_ACCESS_DENIED"},
      {ERROR_FILE_EXISTS, "ERROR_FILE_EXISTS"},
      {ERROR_ALREADY_EXISTS, "ERROR_ALREADY_EXISTS"},
      {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"},
      {ERROR_INVALID_NAME, "ERROR_INVALID_NAME"},
      {ERROR_DIRECTORY, "ERROR_DIRECTORY"},
      {ERROR_DIR_NOT_EMPTY, "ERROR_DIR_NOT_EMPTY"},
      {ERROR_CANT_ACCESS_FILE, "ERROR_CANT_ACCESS_FILE"},
  };
  // A plain linear search over a short table; a code not listed, such as 1234, comes back as
  // "error 1234".
  for (const Named& named : kNames) {
    if (named.code == code) return named.name;
  }
  return "error " + std::to_string(code);
}

}  // namespace

Status WindowsError(DWORD code, std::string_view operation, const std::string& path) {
  Status::Kind kind = Status::Kind::kError;
  // Sharing and lock violations are tested first; only the two codes IsMissing accepts become
  // kNotFound, and everything else stays kError.
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
    kind = Status::Kind::kSharingViolation;
  } else if (IsMissing(code)) {
    kind = Status::Kind::kNotFound;
  }
  return Status::System(kind, static_cast<int>(code), std::string(operation), path, "",
                        CodeName(code), SystemText(code));
}

Status UntrustedError(DWORD code, std::string_view operation, const std::string& path,
                      const std::string& why) {
  // The kind is kUntrusted whatever the code; the code only supplies the name.
  return Status::System(Status::Kind::kUntrusted, static_cast<int>(code), std::string(operation),
                        path, "", CodeName(code), why);
}

Status LastError(std::string_view operation, const std::string& path) {
  return WindowsError(GetLastError(), operation, path);
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace marlwick::win32
