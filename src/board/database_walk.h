#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "board/database_config_records.h"
#include "common/run_context.h"

namespace marlwick {

// Where the walk stands, for the scans' progress figure and the position shown to a person.
struct WalkPosition {
  int64_t group_number = 0;     // the DBGROUP.CFG record being walked, from 1
  int64_t group_count = 0;      // whole records in DBGROUP.CFG when the walk began
  int64_t database_number = 0;  // selected databases reached so far, the current one included
  int64_t database_count = 0;   // selected databases in the whole walk, counted as it began
};

// What a scan does along the walk. A hook left empty is not called.
struct DatabaseWalkHooks {
  // Each selected database, its Path already normalised.
  std::function<void(DatabaseRecord& database, const WalkPosition& position)> process_database;
  // After every DATABASE.CFG record walked within a file group, selected or not.
  std::function<void(const WalkPosition& position)> after_database;
  // After every DBGROUP.CFG record, file group or not.
  std::function<void(const WalkPosition& position)> after_group;
  // CD-ROM databases too, whatever the "Scan CD-ROMs" box says (a listing of the board's
  // databases, not a scan).
  bool every_cd_rom = false;
};

// The walk both scans share: group by group in the order of DBGROUP.CFG and within a file
// group ("F" in either case) the databases of DATABASE.CFG whose Group matches the group's
// code, in file order; CD-ROM databases only when the "Scan CD-ROMs" box is checked. A
// database matching two groups is processed twice. StopRequested is tested before each group
// record and before each database record, never during a database's work.
// `walked` stays false, and nothing is walked, when DBGROUP.CFG or DATABASE.CFG is missing from
// HomePath. A configuration file that cannot be opened or read is the failure returned.
Status WalkDatabases(RunContext& context, const DatabaseWalkHooks& hooks, bool* walked);

// A database directory as the scans use it: trimmed, trailing "\" or "/" removed. A root
// keeps its separator ("C:\", "/"), because without it "C:" would name a relative path and
// the database would count as having lost its directory.
std::string NormalizeDatabasePath(std::string_view path);

}  // namespace marlwick
