#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/run_context.h"
#include "platform/change_watch.h"

namespace marlwick {

inline constexpr char kSettleSecondsVariable[] = "MARLWICK_SETTLE_SECONDS";
inline constexpr int kDefaultSettleSeconds = 5;
inline constexpr char kRescanMinutesVariable[] = "MARLWICK_RESCAN_MINUTES";
inline constexpr int kDefaultRescanMinutes = 60;

class WatchMode;

// What watch mode asks of the program.
struct WatchActions {
  // A synchronisation of one database, or of the whole board for "".
  std::function<void(const std::string& database)> synchronise;
  // SYSPATHS.CFG read again.
  std::function<void()> reload;
  // The requests that later starts made of the watcher, each served and answered.
  std::function<void(WatchMode& mode)> take_requests;
  // True for a file this program writes in a database's directory itself (a run report),
  // whose changes start no run.
  std::function<bool(const std::string& directory, const std::string& name)> own_file;
};

// Watch mode: waits for changes in the directories of the walk's databases and in the board's
// configuration, and synchronises a database once the files that arrived in it have settled:
// closed after writing or moved into place, nothing changed in the database for the settle
// time, and held by no other program. A deletion is synchronised at once, unless a file of the
// database is still being written. A burst of changes in one database gives one
// synchronisation. The whole board is synchronised at the start,
// every rescan period, and whenever the system lost changes; a change of the configuration
// (or SIGHUP) reads it again and renews the watches. Ends at a stop signal.
class WatchMode {
 public:
  using Clock = std::chrono::steady_clock;

  WatchMode(RunContext& context, ChangeWatch& watch, std::ostream& err, std::chrono::seconds settle,
            std::chrono::minutes rescan, WatchActions actions);

  // Until a stop signal (true), or until the wait for changes fails (false, said on `err`).
  bool Run();

  // Synchronises the whole board now, with the watches renewed first.
  void SynchroniseBoard();

 private:
  // A file that arrived in a database's directory and has not been synchronised yet.
  struct Arrival {
    bool closed = false;  // closed after writing, or moved into place
  };
  // A database's arrivals: all of them are taken by its next run, which waits until none is
  // still open.
  struct WaitingDatabase {
    std::string directory;
    std::map<std::string, Arrival> files;
    bool removed = false;  // a file went: synchronised at once
    Clock::time_point last_change;
  };

  // Watches the home directory and every database directory of the walk anew.
  void Arm();
  void Take(const Change& change, Clock::time_point now);
  // The databases whose files have settled, synchronised, each once.
  void SynchroniseSettled(Clock::time_point now);
  // True when the database's arrivals may be synchronised now: a deletion, or settled files
  // that no other program holds.
  bool Due(WaitingDatabase& waiting, Clock::time_point now);
  Clock::time_point NextDeadline() const;

  RunContext& context_;
  ChangeWatch& watch_;
  std::ostream& err_;
  std::chrono::seconds settle_;
  std::chrono::minutes rescan_;
  WatchActions actions_;

  int home_watch_ = -1;
  std::map<int, std::vector<std::string>> databases_of_watch_;
  std::map<std::string, std::string> directory_of_database_;
  std::map<std::string, WaitingDatabase> waiting_;
  // Directories already named as left unwatched, each named once.
  std::set<std::string> unwatched_named_;
  Clock::time_point next_rescan_;
  bool reload_ = false;
};

}  // namespace marlwick
