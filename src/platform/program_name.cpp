/*
 * Reduces the executable's path to a bare program name by stripping the directory, then the last
 * extension, then surrounding spaces.
 */
#include "platform/program_name.h"

#include "platform/path_rules.h"

namespace marlwick {

std::string ProgramName(Env& env) {
  std::string name = env.ExecutablePath();
  if (size_t cut = LastSeparator(name); cut != std::string::npos) name.erase(0, cut + 1);
  size_t dot = name.rfind('.');
  // dot > 0 keeps a name that only starts with a dot whole: ".profile" stays ".profile".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  size_t first = name.find_first_not_of(' ');
  size_t last = name.find_last_not_of(' ');
  return first == std::string::npos ? "" : name.substr(first, last - first + 1);
}

}  // namespace marlwick
