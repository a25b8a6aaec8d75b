#pragma once

#include <memory>

#include "shell/main_window_view.h"

namespace marlwick {

// The face this build shows its window with: the terminal face on POSIX systems.
std::unique_ptr<MainWindowView> MakeFace();

}  // namespace marlwick
