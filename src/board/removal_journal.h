#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/removal_journal_format.h"
#include "common/board_paths.h"
#include "platform/env.h"

namespace marlwick {

inline constexpr char kJournalName[] = "MARLWICK.JNL";
// The journal of the board whose home directory is `home_directory` (a board path).
inline std::string JournalPath(const std::string& home_directory) {
  return BoardFilePath(home_directory, kJournalName);
}
// The journal rewritten without what it no longer needs, before it takes the journal's place.
inline constexpr char kJournalWorkName[] = "MARLWICK.JNW";
// How long a removal stays in the journal, in days.
inline constexpr char kKeepDaysVariable[] = "MARLWICK_KEEP_DAYS";
inline constexpr int kDefaultKeepDays = 90;

// The whole entries of the journal at `path`; a missing journal has none. The journal must be
// this program's own file (Status::untrusted() otherwise), since what it holds goes back into
// the board's databases.
Status ReadJournal(Env& env, const std::string& path, JournalContent* content);

// The removals the journal still keeps (none withdrawn) of `database` (every one when ""),
// made at or after `since` when given, in the journal's order.
std::vector<JournalRemoval> KeptRemovals(JournalContent content, const std::string& database,
                                         std::optional<int64_t> since);

// A failure of the journal as the run reports it: a failure of its own kind, whatever kept the
// file from the run (never a database held by the board), its text led by "Removal journal: ".
Status JournalFailure(const Status& status);

// The removal journal of one board (see removal_journal_format.h), for the one copy of the
// program that runs for the board. Entries are held and written by Flush; a removal must be
// flushed before the swap that removes its record, so that a record is always in its
// database or in the journal.
class RemovalJournal {
 public:
  // `directory` is the board's home directory as the board names it; `run_time` the time its
  // removals are kept under (the board's local seconds since 1970).
  RemovalJournal(Env& env, const std::string& directory, int64_t run_time);
  ~RemovalJournal();

  const std::string& path() const { return path_; }

  // Drops the removals made before `keep_since` (the board's local seconds since 1970), the
  // withdrawn ones with their retirements and a torn last entry: the journal is rewritten
  // under its work name and then takes the journal's place. A missing journal stays missing.
  Status Tidy(int64_t keep_since);

  // Holds a removal, giving it its id and the run's time; a long run of them is written to
  // the journal as it grows.
  Status Add(JournalRemoval* removal);
  // Holds the withdrawal of a removal.
  void Retire(uint64_t id, RetireReason why);
  // Writes what is held at the journal's end and makes it durable. The journal is created,
  // private, at the first entry; a torn last entry is cut first.
  Status Flush();

 private:
  Status OpenForAppend();
  Status WriteHeld();

  // Removals are held up to this many bytes before they are written.
  static constexpr size_t kHeldBytes = 256 * 1024;

  Env& env_;
  std::string path_;
  std::string work_path_;
  std::unique_ptr<File> file_;
  uint64_t end_ = 0;
  std::string held_;
  uint64_t next_id_;
  int64_t run_time_;
};

}  // namespace marlwick
