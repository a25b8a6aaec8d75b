#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace marlwick::posix {

// Starts /bin/sh with `arguments` (its argv, "sh" first) in a session of its own, reading
// end of file and writing nowhere, so that it never touches the terminal and can be ended
// as one process group. posix_spawn returns only once the shell runs, so it never holds this
// program's open files (and their locks) for a moment: every descriptor here is
// close-on-exec. Returns 0 or the error number.
int SpawnDetachedShell(std::vector<std::string> arguments, pid_t* pid);

}  // namespace marlwick::posix
