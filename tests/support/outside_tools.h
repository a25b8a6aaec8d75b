#pragma once

#include <optional>
#include <string>

namespace marlwick::testing_support {

// Programs that no one here wrote, for cross-checks; a test skips when its program is absent.

struct CommandResult {
  int status;
  std::string output;  // standard output and standard error together
};

CommandResult RunCommand(const std::string& command);

// The first Python that has mutagen: Debian's package installs it for the system's Python,
// which a Python manager earlier on PATH may hide.
std::optional<std::string> PythonWithMutagen();

// True when Debian's id3v2 tagger runs.
bool HaveId3v2Program();

}  // namespace marlwick::testing_support
