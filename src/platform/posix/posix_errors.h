#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace marlwick::posix {

// True for the errors that mean a path does not exist; every other error is reported as what
// it is.
bool IsMissing(int error_number);
// The one place that turns POSIX failures into the layer's error values: `operation` ("open",
// "rename", ...) failed on the board path `path`, whose POSIX path is `native` ("" when it is
// not known); the text ends with the code's name (EACCES).
Status ErrnoError(int error_number, std::string_view operation, const std::string& path,
                  const std::string& native = "");
// An open or lock refused because another program holds the file (a Windows sharing
// violation).
Status SharingViolation(const std::string& path, const std::string& native = "");
// A file this program will not trust or write (`why`: a link, a second name, another owner).
Status UntrustedError(int error_number, std::string_view operation, const std::string& path,
                      const std::string& native, const std::string& why);
// An empty board path, which names nothing.
Status PathNamesNothing(std::string_view operation, const std::string& path);

}  // namespace marlwick::posix
