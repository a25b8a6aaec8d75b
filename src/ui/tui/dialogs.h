#pragma once

#include <functional>
#include <string>

#include "shell/main_window_events.h"
#include "ui/tui/screen.h"

namespace marlwick::tui {

// Draws the main window under a dialog, without sending it to the terminal.
using DrawBehind = std::function<void()>;

// Where a dialog stands: its top row, centred across the screen; a message box is at most
// `max_width` wide, its lines wrapped to fit.
struct DialogPlace {
  int top;
  int max_width;
};

enum class MessageMark { kNone, kInformation, kWarning };

// A modal message box with an OK button, over the main window; returns when it is closed
// (Enter, Escape, Space, O or a click on OK), or at once when the program must end.
void RunMessageBox(Screen& screen, MainWindowEvents& events, const DrawBehind& draw_behind,
                   const std::string& text, const std::string& title, MessageMark mark,
                   const DialogPlace& place);

// The modal About box: OK is both the default and the cancel button; a double click on the
// web link, or Enter while the link has the focus, opens it.
void RunAboutBox(Screen& screen, MainWindowEvents& events, const DrawBehind& draw_behind,
                 const std::string& app_version, const DialogPlace& place);

}  // namespace marlwick::tui
