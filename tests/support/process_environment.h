#pragma once

#include <string>

namespace marlwick::testing_support {

// The process's environment variables, as std::getenv reads them; one implementation per
// system, chosen by the build.
void SetProcessVariable(const std::string& name, const std::string& value);
void UnsetProcessVariable(const std::string& name);

}  // namespace marlwick::testing_support
