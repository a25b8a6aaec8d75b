/*
 * Decides whether a program can be started by name. A name containing a slash is checked directly;
 * a plain name is tried in each PATH directory in turn, stopping at the first executable regular
 * file.
 */
#include "platform/posix/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace marlwick::posix {
namespace {

// A directory is executable too, but no program.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool OnSearchPath(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An empty PATH entry stands for the current directory.
    if (directory.empty()) directory = ".";
    if (IsExecutableFile(directory + "/" + program)) return true;
  }
  return false;
}

}  // namespace marlwick::posix
