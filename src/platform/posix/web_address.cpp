#include "platform/posix/web_address.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/posix/detached_shell.h"
#include "platform/posix/posix_errors.h"

namespace marlwick::posix {
namespace {

bool OnSearchPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    if (directory.empty()) directory = ".";
    if (access((directory + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

Status OpenPosixWebAddress(const std::string& address) {
  if (!OnSearchPath("xdg-open")) return ErrnoError(ENOENT, "xdg-open");
  // The shell puts the opener in the background and ends at once, so nothing is left to
  // wait for; the address is an argument, never part of the command text.
  pid_t pid = 0;
  int error = SpawnDetachedShell({"sh", "-c", "xdg-open \"$1\" &", "sh", address}, &pid);
  if (error != 0) return ErrnoError(error, "/bin/sh");
  int status = 0;
  waitpid(pid, &status, 0);
  return Status::OK();
}

}  // namespace marlwick::posix
