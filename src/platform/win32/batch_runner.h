#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

namespace marlwick::win32 {

// Runs a batch file through cmd.exe /c in a hidden console (CREATE_NO_WINDOW), its input and
// output on NUL, in a job object of its own so that End() reaches every program it started.
// The batch goes on (and deletes itself) when Marlwick has ended.
Status StartWin32Batch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch);

}  // namespace marlwick::win32
