#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace marlwick::win32 {

// Every copy's window face owns a hidden top-level window of this class, captioned with the
// application title, that names the board it runs for and the main window it shows. A later
// start finds the running copy of its board by it.
inline constexpr char kApplicationWindowClass[] = "MarlwickApplication";

// Marks `application_window` as the one of the board in `home_directory`, whose main window
// is `main_window`.
void MarkApplicationWindow(HWND application_window, HWND main_window,
                           const std::string& home_directory);

// Brings the main window of the copy running for the board in `home_directory` to the front,
// restored when it is minimised; nothing when there is none.
void ActivateRunningCopy(const std::string& home_directory, const std::string& app_title);

}  // namespace marlwick::win32
