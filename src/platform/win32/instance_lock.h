#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

namespace marlwick::win32 {

// One copy per board: the hidden file .marlwick.lock in the board's home directory, opened
// without sharing for the lock object's life, whoever started the copy (a scheduled task runs
// in a logon session of its own, where a named mutex of the desktop's is not seen). The named
// mutex "Marlwick" is held beside it, as the board's tools expect of a running copy; it decides
// nothing, since two boards may run side by side.
Status AcquireWin32InstanceLock(const std::string& home_directory, const std::string& app_title,
                                std::unique_ptr<InstanceLock>* lock);

}  // namespace marlwick::win32
