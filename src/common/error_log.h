#pragma once

#include <string>
#include <string_view>

#include "common/run_context.h"
#include "platform/env.h"

namespace marlwick {

// Appends one line to the error log ("BRDERROR.LOG" when `log_file` is blank):
//   Ddd yyyy-mm-dd hh:nn:ss PROGRAM vVERSION  MODULE PROCEDURE - DESCRIPTION
// False when the log could not take the line; the caller carries on.
bool LogError(Env& env, std::string_view procedure, std::string_view version,
              std::string_view module, std::string_view description, std::string_view log_file);

// The error log line of a failure in the program's work: written to BRDERROR.LOG in the
// current directory with the context's version, and counted in the context's
// failures_logged, whether or not the log could take the line (one it could not take is also
// counted in failures_unwritten). A preview's run shows the line on the preview's error
// stream instead.
void LogFailure(RunContext& context, std::string_view procedure, std::string_view module,
                std::string_view description);

// The line itself, without its CR LF.
std::string FormatErrorLine(const LocalTime& time, std::string_view program,
                            std::string_view procedure, std::string_view version,
                            std::string_view module, std::string_view description);
}  // namespace marlwick
