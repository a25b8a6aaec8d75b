/*
 * Builds the layer's Status values from POSIX failures; each carries the kind, the error number,
 * the operation, the board and POSIX paths, the code's symbolic name and a message.
 */
#include "platform/posix/posix_errors.h"

#include <cerrno>
#include <cstring>

namespace marlwick::posix {
namespace {

std::string CodeName(int error_number) {
  // strerrorname_np is a GNU extension returning null for unknown numbers, which then read "errno
  // 4242".
  const char* name = strerrorname_np(error_number);
  return name != nullptr ? name : "errno " + std::to_string(error_number);
}

}  // namespace

// ENOTDIR counts as missing: a file standing where a directory component is expected means the
// path does not exist either.
bool IsMissing(int error_number) { return error_number == ENOENT || error_number == ENOTDIR; }

Status ErrnoError(int error_number, std::string_view operation, const std::string& path,
                  const std::string& native) {
  Status::Kind kind = IsMissing(error_number) ? Status::Kind::kNotFound : Status::Kind::kError;
  return Status::System(kind, error_number, std::string(operation), path, native,
                        CodeName(error_number), std::strerror(error_number));
}

Status SharingViolation(const std::string& path, const std::string& native) {
  // EWOULDBLOCK is what a non-blocking flock reports when another holder has the lock.
  return Status::System(Status::Kind::kSharingViolation, EWOULDBLOCK, "flock", path, native,
                        CodeName(EWOULDBLOCK), "File is in use by another program");
}

Status UntrustedError(int error_number, std::string_view operation, const std::string& path,
                      const std::string& native, const std::string& why) {
  return Status::System(Status::Kind::kUntrusted, error_number, std::string(operation), path,
                        native, CodeName(error_number), why);
}

Status PathNamesNothing(std::string_view operation, const std::string& path) {
  // An empty path is shown as two quote marks, so the message does not show a blank.
  std::string shown = path.empty() ? "\"\"" : path;
  return Status::System(Status::Kind::kNotFound, ENOENT, std::string(operation), shown, "", "",
                        "Path not found on this system");
}

}  // namespace marlwick::posix
