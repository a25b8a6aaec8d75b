#pragma once

#include <string>

#include "platform/status.h"

namespace marlwick::posix {

// Copying, deleting and replacing files named by their POSIX paths (`from`, `to`, `native`),
// with the board paths (`source`, `target`, `path`) for the error texts. Each refuses, like a
// Windows sharing violation, to touch a file that another program holds.

// Copies over an existing target, which is emptied only once it is locked.
Status CopyNativeFile(const std::string& from, const std::string& to, const std::string& source,
                      const std::string& target);

// Removes a file; a symbolic link is removed itself, whatever it points to.
Status DeleteNativeFile(const std::string& native, const std::string& path);

// Writes the source's content beside the target under a hidden name, flushes it, gives it the
// target's mode (and owner where permitted), locks the live target without waiting and
// renames over it; then removes the source. At every moment the target is whole, old or new.
Status ReplaceNativeFile(const std::string& from, const std::string& to, const std::string& source,
                         const std::string& target);

}  // namespace marlwick::posix
