#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/run_context.h"

namespace marlwick {

struct RestoreOutcome {
  int64_t restored = 0;
  int64_t already_held = 0;  // kept in the journal: the database holds the file's key again
  // The database's directory as DATABASE.CFG names it, and whether it is missing: the next
  // run removes the records put back again.
  std::string directory;
  bool directory_missing = false;
};

// Puts back the records of database `db_name` that the removal journal keeps, removed at or
// after `since` (local seconds since 1970) when given: each as it stood before its removal,
// with its description, after the database's records through the same swap a run makes. A
// key the database already holds is skipped; of several removals of one key the latest comes
// back. Each record put back gets an "Added" line in the run log, which is not started
// afresh, and leaves the journal. Nothing else of the board changes: no statistics, no
// sequence number, no hatching. The database must be one DATABASE.CFG names.
Status RestoreRemovedRecords(RunContext& context, const std::string& db_name,
                             std::optional<int64_t> since, RestoreOutcome* outcome);

}  // namespace marlwick
