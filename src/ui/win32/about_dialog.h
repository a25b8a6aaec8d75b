#pragma once

#include <string>

#include "shell/main_window_events.h"
#include "ui/win32/twips.h"

namespace marlwick::win32ui {

// The About box, modal over `owner`: OK is both the default and the cancel button; a double
// click on the web link opens it.
void RunAboutDialog(HWND owner, const Twips& twips, MainWindowEvents& events,
                    const std::string& app_version);

}  // namespace marlwick::win32ui
