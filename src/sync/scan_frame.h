#pragma once

#include <functional>
#include <string>

#include "board/database_config_records.h"
#include "board/file_database.h"
#include "sync/run_session.h"

namespace marlwick {

// What sets the two scans apart in the frame they share.
struct ScanFrame {
  const char* procedure;  // the name a failure is logged under
  ScanPhase phase;
  int progress_offset;  // where the scan's progress figure starts, in per cent
};

// Shows the scan's phase and first progress figure, walks the databases with the progress
// shown after every record of the walk, and hands each selected database to `scan` (only the
// session's one database, when it names one). A failure
// while working on a database is logged under the scan's name with the database's name and
// ends only that database's work; a failure of the walk itself ends the scan.
void RunScan(RunSession& session, const ScanFrame& frame,
             const std::function<void(DatabaseRecord& database)>& scan);

// Reports a database that could not be worked on: held by another program, it was locked
// (its run-log line); any other failure is thrown, for the scan's trap to log with the
// database's name. A record file that can be read but not written also gets the locked line,
// as a read-only file always has. A file that keeps the database waiting until the sysop
// removes it (Status::untrusted()) is reported once per run. Either way the live pair is
// whole. Does nothing for OK.
void ReportUnavailable(RunSession& session, const FileDatabase& database, const Status& status);

}  // namespace marlwick
