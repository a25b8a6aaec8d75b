#include "platform/posix/web_address.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/detached_shell.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/search_path.h"

namespace marlwick::posix {
Status OpenPosixWebAddress(const std::string& address) {
  if (!OnSearchPath("xdg-open")) return ErrnoError(ENOENT, "find", "xdg-open");
  // The shell puts the opener in the background and ends at once, so nothing is left to
  // wait for; the address is an argument, never part of the command text.
  pid_t pid = 0;
  int error = SpawnDetachedShell({"sh", "-c", "xdg-open \"$1\" &", "sh", address}, -1, &pid);
  if (error != 0) return ErrnoError(error, "start", "/bin/sh");
  int status = 0;
  // A stop signal interrupts the wait (no SA_RESTART); the shell is collected all the same.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return Status::OK();
}

}  // namespace marlwick::posix
