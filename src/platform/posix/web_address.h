#pragma once

#include <string>

#include "platform/status.h"

namespace marlwick::posix {

// Hands a web address to xdg-open, detached and silent; fails when xdg-open is not installed.
Status OpenPosixWebAddress(const std::string& address);

}  // namespace marlwick::posix
