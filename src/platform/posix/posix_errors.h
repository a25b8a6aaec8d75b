#pragma once

#include <string>

#include "platform/status.h"

namespace marlwick::posix {

// True for the errors that mean a path does not exist; every other error is reported as what
// it is.
bool IsMissing(int error_number);
// The one place that turns POSIX failures into the layer's error values.
Status ErrnoError(int error_number, const std::string& path);
// An open refused because another program holds the file (a Windows sharing violation).
Status SharingViolation(const std::string& path);
// An empty board path, which names nothing.
Status PathNamesNothing(const std::string& path);

}  // namespace marlwick::posix
