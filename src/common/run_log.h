#pragma once

#include <string>

#include "common/run_context.h"

namespace marlwick {

inline constexpr char kRunLogName[] = "MARLWICK.LOG";

// Writes one line of the run log MARLWICK.LOG in the home directory, creating the file with
// its four header lines first when it is missing. Three empty texts only make sure the file
// exists. Failures go to the error log. The file stays open for the lines that follow until
// CloseRunLog; each line is one write at the file's end, so a run that is killed leaves every
// line it finished.
void MarlwickLog(RunContext& context, const std::string& file_name, const std::string& db_name,
                 const std::string& description, bool added);

// Lets go of the run log, before it is removed and at the end of a run.
void CloseRunLog(RunContext& context);

}  // namespace marlwick
