#pragma once

#include <string>

#include "common/run_context.h"

namespace marlwick {

inline constexpr char kRunLogName[] = "MARLWICK.LOG";

// Writes one line of the run log MARLWICK.LOG in the home directory, creating the file with
// its four header lines first when it is missing. Three empty texts only make sure the file
// exists. Failures go to the error log.
void MarlwickLog(RunContext& context, const std::string& file_name, const std::string& db_name,
                 const std::string& description, bool added);

}  // namespace marlwick
