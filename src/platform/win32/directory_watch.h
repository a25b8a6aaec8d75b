#pragma once

#include <memory>

#include "platform/change_watch.h"

namespace marlwick::win32 {

// Change notification through ReadDirectoryChangesW: one overlapped read per watched directory,
// all completing on one I/O completion port, which a stop request (Ctrl+C, the console's
// close) also wakes.
Status OpenDirectoryWatch(std::unique_ptr<ChangeWatch>* watch);

}  // namespace marlwick::win32
