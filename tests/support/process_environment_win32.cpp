#include <stdlib.h>

#include "support/process_environment.h"

namespace marlwick::testing_support {

// The C library's copy of the environment, which std::getenv reads; an empty value removes the
// variable there, so an empty setting is as good as none, as the program's readers take it.
void SetProcessVariable(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());
}

void UnsetProcessVariable(const std::string& name) { _putenv_s(name.c_str(), ""); }

}  // namespace marlwick::testing_support
