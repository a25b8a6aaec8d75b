#pragma once

#include <string>

#include "common/run_options.h"
#include "shell/main_window_layout.h"

namespace marlwick {

// A switch that sets one of the run's options, and the check box that shows the option: the
// one list of the six options.
struct OptionSwitch {
  const char* short_form;
  const char* long_form;
  Control box;
  bool RunOptions::*option;
};

// In the order start-up applies them.
inline constexpr OptionSwitch kOptionSwitches[] = {
    {"/ID", "/IMPORTDESC", Control::ImportDiz, &RunOptions::ImportDiz},
    {"/FBBS", "/FILESBBS", Control::UseFilesBbs, &RunOptions::UseFilesBbs},
    {"/FND", "/FILENAMEDESC", Control::UseFilenameDesc, &RunOptions::UseFilenameDesc},
    {"/H", "/HATCH", Control::HatchNetwork, &RunOptions::HatchNetwork},
    {"/DO", "/DELOFFLINE", Control::DeleteOffline, &RunOptions::DeleteOffline},
    {"/SCD", "/SCANCDROMS", Control::ScanCDROMs, &RunOptions::ScanCDROMs},
};

inline constexpr char kHelpSwitch[] = "/?";
inline constexpr const char* kVersionSwitches[] = {"/VER", "/VERSION"};
inline constexpr const char* kQuietSwitches[] = {"/Q", "/QUIET"};
// Moved files keep their descriptions (RunOptions::KeepDescriptions); no box shows it.
inline constexpr const char* kKeepDescriptionSwitches[] = {"/KD", "/KEEPDESC"};
// A run that changes nothing and prints what it would do; "--dry-run" is read as the second.
inline constexpr const char* kPreviewSwitches[] = {"/N", "/PREVIEW"};

// The option that a check box shows; nullptr for an item that is no option's box.
bool* OptionOf(RunOptions& options, Control box);

// Whether start-up reads a switch of this name (with or without its "/", any case).
bool IsKnownSwitch(const std::string& name);

}  // namespace marlwick
