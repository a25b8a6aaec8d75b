#pragma once

#include <string>

#include "common/run_context.h"

namespace marlwick {

inline constexpr char kRunLogName[] = "MARLWICK.LOG";

// Writes one line of the run log MARLWICK.LOG in the home directory, creating the file with
// its four header lines first when it is missing; a run that adds to the log
// (RunContext::run_log_header_due) writes the header before its first line. Three empty texts only
// make sure the file exists. Failures go to the error log. The file stays open for the lines that
// follow until CloseRunLog; each line is one write at the file's end, so a run that is killed
// leaves every line it finished. A preview's run prints the line, without the file's header, on the
// preview's entries stream.
void MarlwickLog(RunContext& context, const std::string& file_name, const std::string& db_name,
                 const std::string& description, bool added);

// Lets go of the run log, before it is removed and at the end of a run.
void CloseRunLog(RunContext& context);

// A line that only a preview prints among the entries, for what the run log cannot say
// before it happens (a database about to lose every record); a real run has no use for it.
void PreviewNote(RunContext& context, const std::string& line);

}  // namespace marlwick
