#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/change_watch.h"

namespace marlwick::posix {

// How a board path becomes the POSIX directory it names.
using DirectoryResolver = std::function<Status(const std::string& path, std::string* native)>;

// Change notification through inotify: one descriptor, one watch per directory, waited on
// with ppoll so that a stop or reload signal ends the wait without a race.
Status OpenInotifyWatch(DirectoryResolver resolve, std::unique_ptr<ChangeWatch>* watch);

}  // namespace marlwick::posix
