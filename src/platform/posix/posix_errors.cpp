#include "platform/posix/posix_errors.h"

#include <cerrno>
#include <cstring>

namespace marlwick::posix {

bool IsMissing(int error_number) { return error_number == ENOENT || error_number == ENOTDIR; }

Status ErrnoError(int error_number, const std::string& path) {
  std::string text = std::strerror(error_number);
  if (!path.empty()) text += ": " + path;
  return IsMissing(error_number) ? Status::NotFound(error_number, text)
                                 : Status::Error(error_number, text);
}

Status SharingViolation(const std::string& path) {
  return Status::SharingViolation(EWOULDBLOCK, "File is in use by another program: " + path);
}

Status PathNamesNothing(const std::string& path) {
  return Status::NotFound(ENOENT, "Path not found on this system: " + path);
}

}  // namespace marlwick::posix
