#pragma once

#include <string>

#include "sync/run_session.h"

namespace marlwick {

// The first pass of a run: rebuilds every selected database without the records whose files
// are gone from its directory (offline records stay unless DeleteOffline is on), refreshing
// the records it keeps; empties databases whose directory is gone. Counts FilesRemoved and
// logs every removal. A failure is logged and ends the scan; the run goes on.
void ScanDatabases(RunSession& session);

inline constexpr char kNoDescription[] = "<No Description>";
inline constexpr char kLockedDatabaseText[] = "Database file was locked...";
// The run log's one entry for a database emptied because its directory is gone.
inline constexpr char kEmptiedDatabaseEntry[] = "*.*";

// The run log's entry for a database left alone because another program holds its record
// file, counted as a skipped database.
void LogLockedDatabase(RunSession& session, const std::string& db_name);

}  // namespace marlwick
