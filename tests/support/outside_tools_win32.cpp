#include "support/outside_tools.h"

namespace marlwick::testing_support {

// The cross-check programs are Debian's; a Windows build of the tests has none of them, so the
// tests that need them skip.
CommandResult RunCommand(const std::string&) { return {-1, "no outside programs on Windows"}; }

std::optional<std::string> PythonWithMutagen() { return std::nullopt; }

bool HaveId3v2Program() { return false; }

}  // namespace marlwick::testing_support
