/*
 * Runs outside programs through the shell for cross-checks and captures their combined output and
 * exit status. The probes call RunCommand and take status 0 as meaning the program is present.
 */
#include <cstdio>
#include <memory>

#include "support/outside_tools.h"

namespace marlwick::testing_support {

CommandResult RunCommand(const std::string& command) {
  CommandResult run{-1, ""};
  // Appending 2>&1 merges standard error into the captured text. The deleter closes the pipe with
  // pclose if reading throws.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) run.output.append(buffer, n);
  run.status = pclose(pipe.release());
  return run;
}

std::optional<std::string> PythonWithMutagen() {
  // The system path is tried first, so Debian's python wins over one found earlier on PATH.
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    if (RunCommand(std::string(python) + " -c 'import mutagen.id3'").status == 0) return python;
  }
  return std::nullopt;
}

bool HaveId3v2Program() { return RunCommand("id3v2 --version").status == 0; }

}  // namespace marlwick::testing_support
