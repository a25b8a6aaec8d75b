#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/removal_journal.h"
#include "common/run_context.h"
#include "describe/archive_description.h"
#include "describe/files_bbs.h"
#include "sync/directory_listing.h"
#include "sync/file_keys.h"
#include "sync/moved_files.h"
#include "sync/run_progress.h"

namespace marlwick {

// The state of the program's runs beyond the shared context: the figures the window shows,
// the directory being worked in, its FILES.BBS list, the describer with the batch it
// started last, and the count still owed to the statistics. One session lives as long as the
// program.
struct RunSession {
  explicit RunSession(RunContext& context)
      : context(context), listing(context.env), describer(context) {}

  RunContext& context;
  RunProgress progress;
  DirectoryListing listing;
  FilesBbsList files_bbs;
  ArchiveDescriber describer;
  // Files added this run whose databases could not count them in the statistics file.
  int64_t statistics_pending = 0;
  // By database name: the keys the database scan found in databases it left as they were,
  // until the directory scan takes them.
  std::unordered_map<std::string, ScannedKeys> scanned_keys;
  // Where a run that changes the board keeps the records it removes; none in a preview.
  std::optional<RemovalJournal> journal;
  RemovalJournal* Journal() { return journal ? &*journal : nullptr; }
  // With RunOptions::KeepDescriptions, the removed records a new file may take its
  // descriptions from, read as the directory scan begins.
  std::optional<MovedFiles> moved_files;
  // What the run says of each database that lost every record (see LostDatabaseText).
  std::vector<std::string> lost_databases;
  // A run of one database (watch mode): the scans pass over every other; "" for all.
  std::string only_database;
};

}  // namespace marlwick
