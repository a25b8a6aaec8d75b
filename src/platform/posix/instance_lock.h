#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

namespace marlwick::posix {

// An exclusive flock on NAME.lock in $XDG_RUNTIME_DIR (else NAME-UID.lock in the temporary
// directory), held for the lock object's life.
Status AcquirePosixInstanceLock(const std::string& name, const std::string& temp_directory,
                                std::unique_ptr<InstanceLock>* lock);

}  // namespace marlwick::posix
