#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

namespace marlwick::posix {

// One copy per board: an exclusive flock, held for the lock object's life, on the hidden file
// .marlwick.lock in the board's home directory (a POSIX directory), the same for every user
// and environment. The holder also listens on an abstract UNIX socket named after that
// directory's device and inode, through which a later start asks it to come to the front.
Status AcquirePosixInstanceLock(const std::string& home_directory,
                                std::unique_ptr<InstanceLock>* lock);

// True when the copy holding the lock of `home_directory` marked itself as a watcher;
// `process` is its process id.
bool WatcherHoldingLock(const std::string& home_directory, int64_t* process);

// The descriptor that becomes readable when a later start's request waits for `lock`'s holder;
// -1 when there is none.
int RequestDescriptor(const InstanceLock& lock);

// Env::AskRunningCopy for a POSIX home directory.
Status AskPosixRunningCopy(const std::string& home_directory, std::string_view request,
                           size_t limit, std::string* answer);

// Knocks on the socket of the copy that holds the lock of `home_directory`.
void KnockOnRunningCopy(const std::string& home_directory);

}  // namespace marlwick::posix
