#pragma once

#include <memory>
#include <string>

#include "platform/env.h"
#include "platform/posix/path_resolver.h"

namespace marlwick::posix {

// Runs a batch file the way the command interpreter would, for the few lines Marlwick writes:
// "@ECHO OFF" is skipped, "DEL name > NUL." removes that file, every other line runs through
// /bin/sh -c. A detached supervisor in a session of its own does this, so the batch finishes
// (and deletes itself) even when Marlwick has ended; commands read end of file and write
// nowhere.
Status StartPosixBatch(PathResolver& resolver, const std::string& batch_file,
                       std::unique_ptr<RunningBatch>* batch);

}  // namespace marlwick::posix
