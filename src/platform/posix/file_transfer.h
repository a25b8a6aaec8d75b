#pragma once

#include <string>

#include "platform/posix/unique_fd.h"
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

// Opens the source of a copy read-only under a shared lock, refusing one that another
// program holds exclusively and one that is the target itself (copying a file onto itself
// would empty it, moving it would delete it).
Status OpenDistinctSource(const std::string& from, const std::string& to, const std::string& source,
                          const std::string& target, UniqueFd* in);

// Copies the rest of `from` to `to`.
Status CopyDescriptor(int from, int to, const std::string& source, const std::string& target);

}  // namespace marlwick::posix
