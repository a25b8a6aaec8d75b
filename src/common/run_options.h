#pragma once

namespace marlwick {

// The six options of a run, named after the main window's check boxes that show them; each
// starts at the window's default, and nothing is saved between starts.
struct RunOptions {
  bool UseFilesBbs = false;
  bool ImportDiz = true;
  bool UseFilenameDesc = true;
  bool HatchNetwork = true;
  bool DeleteOffline = false;
  bool ScanCDROMs = false;
};

}  // namespace marlwick
