#pragma once

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/win32/windows_api.h"

namespace marlwick::win32 {

// One copy per board: the hidden file .marlwick.lock in the board's home directory, opened
// without sharing for the lock object's life, whoever started the copy (a scheduled task runs
// in a logon session of its own, where a named mutex of the desktop's is not seen). The named
// mutex "Marlwick" is held beside it, as the board's tools expect of a running copy; it decides
// nothing, since two boards may run side by side.
// A watcher (InstanceLock::MarkAsWatcher) serves later starts through the board's channel
// (board_channel.h).
Status AcquireWin32InstanceLock(const std::string& home_directory, const std::string& app_title,
                                std::unique_ptr<InstanceLock>* lock);

// From now on a later start's request to `lock`'s holder, a watcher, posts a packet with `key`
// to the completion port `port`. Nothing for a lock whose holder is no watcher.
Status AnnounceRequestsThrough(InstanceLock& lock, HANDLE port, ULONG_PTR key);

}  // namespace marlwick::win32
