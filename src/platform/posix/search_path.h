#pragma once

#include <string>

namespace marlwick::posix {

// True when /bin/sh could start `program`: a name with a "/" that is an executable file
// (relative to the current directory), or a plain name found executable in a directory of
// PATH.
bool OnSearchPath(const std::string& program);

}  // namespace marlwick::posix
