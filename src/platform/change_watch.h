#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/status.h"

namespace marlwick {

class InstanceLock;

// What became of a name in a watched directory.
enum class ChangeKind {
  kWritten,        // closed after writing; where the system reports no closes (Windows), any
                   // write: the held test of watch mode then finds a file still open
  kMovedIn,        // moved or renamed into the directory
  kTouched,        // created, written to or its attributes changed: not done yet
  kRemoved,        // deleted, or moved away
  kDirectoryGone,  // the directory itself went (deleted, moved, its file system unmounted)
  kLost,           // the system dropped changes: anything in any directory may have changed
  kRequest,        // a later start's request waits (see ChangeWatch::WakeForRequests)
};

struct Change {
  int watch = -1;  // as Add gave it; -1 for kLost and kRequest
  ChangeKind kind = ChangeKind::kLost;
  std::string name;  // the file's name in the directory; "" for the directory itself
};

// The system's notification of changes in directories, for watch mode: files only, each
// directory by itself (not its subdirectories).
class ChangeWatch {
 public:
  virtual ~ChangeWatch() = default;
  // Starts watching a directory (a board path); its changes carry `watch`. `at_limit` is set
  // when the system's limit on watched directories is what refused it.
  virtual Status Add(const std::string& directory, int* watch, bool* at_limit) = 0;
  // Stops watching; changes already waiting may still name it.
  virtual void Remove(int watch) = 0;
  // From now on a wait also ends when a later start's request waits for the holder of `lock`
  // (InstanceLock::TakeRequest), with a kRequest change. Fails where the requests cannot be
  // waited for; the watch itself goes on.
  virtual Status WakeForRequests(InstanceLock& lock) = 0;
  // Waits up to `timeout` (0 or more) for changes and appends them. Returns at once, with or
  // without changes, when a stop or reload request has come (Env::StopSignal,
  // Env::TakeReloadRequest): between changes the process sleeps in the kernel.
  virtual Status Wait(std::chrono::milliseconds timeout, std::vector<Change>* changes) = 0;
};

}  // namespace marlwick
