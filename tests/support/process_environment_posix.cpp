/*
 * Writes through setenv, which replaces any existing value, and removes with unsetenv.
 */
#include <stdlib.h>

#include "support/process_environment.h"

namespace marlwick::testing_support {

void SetProcessVariable(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void UnsetProcessVariable(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace marlwick::testing_support
