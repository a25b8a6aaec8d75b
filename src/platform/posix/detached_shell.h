#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace marlwick::posix {

// Starts /bin/sh with `arguments` (its argv, "sh" first) in a session of its own, reading
// end of file and writing nowhere, so that it never touches the terminal and can be ended
// as one process group. The shell inherits no descriptor of this program above 2: they are
// closed in the child before its exec, so that no open file (and no flock on it) outlives
// posix_spawn's return in the child, however late the kernel would close a close-on-exec
// one. `handed_over`, when not -1, is given to the shell as its descriptor 3. Returns 0 or
// the error number.
int SpawnDetachedShell(std::vector<std::string> arguments, int handed_over, pid_t* pid);

}  // namespace marlwick::posix
