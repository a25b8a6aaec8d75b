#pragma once

#include "shell/main_window_layout.h"

namespace marlwick {

// What a face reports of the user: a face turns keys and clicks into these calls and does
// nothing else with them. A press of an item that is disabled or hidden is ignored here, so a
// face need not check.
class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  // A button, check box or menu entry of the main window was pressed.
  virtual void Click(Control control) = 0;
  // The window's close box (or its equivalent) was used. False when the window stays open
  // (a run is on); the model then says why.
  virtual bool CloseRequested() = 0;
  // The About box's web link was double-clicked; false when it could not be opened.
  virtual bool OpenWebLink() = 0;
  // True when open dialogs must close at once, without waiting for a key (the program has
  // been told to end).
  virtual bool AbandonDialogs() = 0;
};

}  // namespace marlwick
