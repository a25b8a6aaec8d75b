#pragma once

#include <string>

#include "platform/status.h"

namespace marlwick::posix {

// Env::BecomeOwnerOf for a POSIX directory; `display_path` is the board path named in errors.
Status BecomeOwnerOf(const std::string& native_directory, const std::string& display_path);

}  // namespace marlwick::posix
