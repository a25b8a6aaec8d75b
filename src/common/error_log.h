#pragma once

#include <string>
#include <string_view>

#include "platform/env.h"

namespace marlwick {

// Appends one line to the error log ("BRDERROR.LOG" when `log_file` is blank):
//   Ddd yyyy-mm-dd hh:nn:ss PROGRAM vVERSION  MODULE PROCEDURE - DESCRIPTION
// A failure to write the line is lost silently; the caller carries on.
void LogError(Env& env, std::string_view procedure, std::string_view version,
              std::string_view module, std::string_view description, std::string_view log_file);

// The line itself, without its CR LF.
std::string FormatErrorLine(const LocalTime& time, std::string_view program,
                            std::string_view procedure, std::string_view version,
                            std::string_view module, std::string_view description);

// The executable's name without directory and extension.
std::string ProgramName(Env& env);

}  // namespace marlwick
