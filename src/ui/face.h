#pragma once

#include <memory>

#include "shell/main_window_view.h"
#include "shell/run_watcher.h"

namespace marlwick {

// The face this build shows its window with: the terminal face on POSIX systems, the native
// window on Windows.
std::unique_ptr<MainWindowView> MakeFace();

// Whoever watches standard error on a terminal, shown a quiet run's progress line and
// summary; null when standard error is no terminal (cron, a pipe, a log file).
std::unique_ptr<RunWatcher> MakeRunWatcher();

}  // namespace marlwick
