#include "shell/watch_mode.h"

#include <algorithm>

#include "board/database_config_records.h"
#include "board/database_walk.h"
#include "board/sys_paths_file.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "describe/archiver_config.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

// The files of the home directory whose change renews the watches.
bool IsConfiguration(const std::string& name) {
  std::string upper = UpperCase(name);
  return upper == kSysPathsFileName || upper == kDatabaseFileName || upper == kDbGroupFileName ||
         upper == kArchiverConfigName;
}

// True when another program has the file open in a way that keeps others out. Opened only for
// reading, so that the probe itself changes nothing a watch would see.
bool HeldByAnother(Env& env, const std::string& path) {
  std::unique_ptr<File> file;
  return env.OpenFile(path, Access::kRead, Share::kDenyReadWrite, Disposition::kOpenExisting, &file)
      .sharing_violation();
}

}  // namespace

WatchMode::WatchMode(RunContext& context, ChangeWatch& watch, std::ostream& err,
                     std::chrono::seconds settle, std::chrono::minutes rescan, WatchActions actions)
    : context_(context),
      watch_(watch),
      err_(err),
      settle_(settle),
      rescan_(rescan),
      actions_(std::move(actions)) {}

bool WatchMode::Run() {
  Env& env = context_.env;
  SynchroniseBoard();
  while (env.StopSignal() == 0) {
    if (env.TakeReloadRequest()) reload_ = true;
    if (reload_) {
      reload_ = false;
      actions_.reload();
      Arm();
      err_ << "marlwick: the configuration was read again; " << databases_of_watch_.size()
           << (databases_of_watch_.size() == 1 ? " directory" : " directories") << " watched\n";
      err_.flush();
    }
    Clock::time_point now = Clock::now();
    if (now >= next_rescan_) {
      SynchroniseBoard();
      continue;
    }
    auto timeout = std::max(std::chrono::milliseconds(0),
                            std::chrono::ceil<std::chrono::milliseconds>(NextDeadline() - now));
    std::vector<Change> changes;
    if (Status waited = watch_.Wait(timeout, &changes); !waited.ok()) {
      err_ << "marlwick: the wait for changes failed, watch mode ends: " << waited.message()
           << "\n";
      return false;
    }
    now = Clock::now();
    bool lost = false, asked = false;
    for (const Change& change : changes) {
      if (change.kind == ChangeKind::kLost) {
        lost = true;
      } else if (change.kind == ChangeKind::kRequest) {
        asked = true;
      } else {
        Take(change, now);
      }
    }
    if (env.StopSignal() != 0) return true;
    if (asked) actions_.take_requests(*this);
    if (lost) {
      SynchroniseBoard();
      continue;
    }
    SynchroniseSettled(Clock::now());
  }
  return true;
}

void WatchMode::SynchroniseBoard() {
  // Armed first: what changes while the board is synchronised is waiting afterwards.
  Arm();
  waiting_.clear();
  actions_.synchronise("");
  next_rescan_ = Clock::now() + rescan_;
}

void WatchMode::Arm() {
  // The watches are renewed in place: a directory watched already keeps its watch (the system
  // gives the same one again), so that changes waiting for it are still understood, and only
  // the watches no longer needed are removed.
  std::map<int, std::vector<std::string>> previous = std::move(databases_of_watch_);
  int previous_home = home_watch_;
  databases_of_watch_.clear();
  directory_of_database_.clear();
  home_watch_ = -1;
  bool at_limit = false;
  std::string home = Trim(context_.SysPaths.HomePath);
  if (Status s = watch_.Add(home, &home_watch_, &at_limit); !s.ok()) {
    home_watch_ = -1;
    err_ << "marlwick: changes of the configuration in " << home
         << " are seen only by SIGHUP or the periodic synchronisation: " << s.message() << "\n";
  }
  std::map<std::string, int> watch_of_directory;
  std::vector<std::string> unwatched;
  std::string limit;
  DatabaseWalkHooks hooks;
  hooks.process_database = [&](DatabaseRecord& db, const WalkPosition&) {
    std::string name = UpperCase(Trim(db.Text(DatabaseRecordLayout::kName)));
    std::string directory = Trim(db.Text(DatabaseRecordLayout::kPath));
    directory_of_database_[name] = directory;
    auto found = watch_of_directory.find(UpperCase(directory));
    if (found != watch_of_directory.end()) {
      databases_of_watch_[found->second].push_back(name);
      return;
    }
    int watch = -1;
    bool full = false;
    Status added = watch_.Add(directory, &watch, &full);
    if (added.ok()) {
      watch_of_directory[UpperCase(directory)] = watch;
      databases_of_watch_[watch].push_back(name);
    } else if (full) {
      limit = added.message();
      if (unwatched_named_.insert(directory).second) unwatched.push_back(directory);
    } else if (!added.not_found() && unwatched_named_.insert(directory).second) {
      // A missing directory is the database scan's to report; anything else is said here.
      err_ << "marlwick: the directory of " << name << " is not watched: " << added.message()
           << "\n";
    }
  };
  bool walked = false;
  if (Status s = WalkDatabases(context_, hooks, &walked); !s.ok()) {
    err_ << "marlwick: the databases to watch could not be read: " << s.message() << "\n";
  }
  auto needed = [&](int watch) {
    return watch == home_watch_ || databases_of_watch_.count(watch) > 0;
  };
  for (const auto& [watch, databases] : previous) {
    if (!needed(watch)) watch_.Remove(watch);
  }
  if (previous_home >= 0 && !needed(previous_home)) watch_.Remove(previous_home);
  if (!unwatched.empty()) {
    err_ << "marlwick: the system's limit on watched directories is reached (" << limit
         << "); these are synchronised only every " << rescan_.count() << " minutes:";
    for (const std::string& directory : unwatched) err_ << " " << directory;
    err_ << "\n";
  }
  err_.flush();
}

void WatchMode::Take(const Change& change, Clock::time_point now) {
  if (change.watch == home_watch_ && change.kind != ChangeKind::kTouched &&
      IsConfiguration(change.name)) {
    reload_ = true;
  }
  auto found = databases_of_watch_.find(change.watch);
  if (found == databases_of_watch_.end()) return;
  std::vector<std::string> databases = found->second;
  // The directory went: its databases are synchronised now and watched again by the next
  // renewal of the watches.
  if (change.kind == ChangeKind::kDirectoryGone) {
    databases_of_watch_.erase(found);
    watch_.Remove(change.watch);
  }
  if (change.kind != ChangeKind::kDirectoryGone && change.name.empty()) return;
  // What this program writes there itself (its report) is no upload.
  if (!change.name.empty() && actions_.own_file &&
      actions_.own_file(directory_of_database_[databases.front()], change.name)) {
    return;
  }
  for (const std::string& name : databases) {
    WaitingDatabase& waiting = waiting_[name];
    waiting.directory = directory_of_database_[name];
    waiting.last_change = now;
    switch (change.kind) {
      case ChangeKind::kTouched:
      case ChangeKind::kWritten:
      case ChangeKind::kMovedIn:
        waiting.files[change.name] = Arrival{change.kind != ChangeKind::kTouched};
        break;
      case ChangeKind::kRemoved:
        // A file that came and went while waiting (an upload's temporary name) is no
        // deletion of the database's.
        if (waiting.files.erase(change.name) == 0) waiting.removed = true;
        break;
      case ChangeKind::kDirectoryGone:
        waiting.removed = true;
        break;
      case ChangeKind::kLost:
      case ChangeKind::kRequest:
        break;
    }
    // Everything that arrived went again: the database has nothing to wait for.
    if (waiting.files.empty() && !waiting.removed) waiting_.erase(name);
  }
}

bool WatchMode::Due(WaitingDatabase& waiting, Clock::time_point now) {
  // A run adds every file of the directory: none may run while a file is still being written,
  // or it would be recorded half written.
  bool open = std::any_of(waiting.files.begin(), waiting.files.end(),
                          [](const auto& file) { return !file.second.closed; });
  if (open) return false;
  if (waiting.removed) return true;
  if (now - waiting.last_change < settle_) return false;
  bool settled = false;
  for (auto& [name, arrival] : waiting.files) {
    if (HeldByAnother(context_.env, BoardFilePath(waiting.directory, name))) {
      // Another program still has it: the database waits another settle time.
      waiting.last_change = now;
      return false;
    }
    settled = true;
  }
  return settled;
}

void WatchMode::SynchroniseSettled(Clock::time_point now) {
  for (auto it = waiting_.begin(); it != waiting_.end() && context_.env.StopSignal() == 0;) {
    WaitingDatabase& waiting = it->second;
    if (!Due(waiting, now)) {
      ++it;
      continue;
    }
    actions_.synchronise(it->first);
    it = waiting_.erase(it);
  }
}

WatchMode::Clock::time_point WatchMode::NextDeadline() const {
  Clock::time_point deadline = next_rescan_;
  for (const auto& [name, waiting] : waiting_) {
    // A database with a file still open waits for the change that closes it.
    bool open = std::any_of(waiting.files.begin(), waiting.files.end(),
                            [](const auto& file) { return !file.second.closed; });
    if (open) continue;
    if (waiting.removed) return Clock::now();
    deadline = std::min(deadline, waiting.last_change + settle_);
  }
  return deadline;
}

}  // namespace marlwick
