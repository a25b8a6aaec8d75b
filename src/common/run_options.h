#pragma once

namespace marlwick {

// The options of a run: the six the main window's check boxes show, named after them, and the
// start's own /KEEPDESC, which no box shows. Each starts at its default, and nothing is saved
// between starts.
struct RunOptions {
  bool UseFilesBbs = false;
  bool ImportDiz = true;
  bool UseFilenameDesc = true;
  bool HatchNetwork = true;
  bool DeleteOffline = false;
  bool ScanCDROMs = false;
  // A new file that is the same file as exactly one removed record (same key and size, say
  // moved by hand to another area) takes that record's descriptions and uploader.
  bool KeepDescriptions = false;
};

}  // namespace marlwick
