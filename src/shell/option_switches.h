#pragma once

#include <string>

#include "common/run_options.h"
#include "shell/main_window_layout.h"

namespace marlwick {

// A switch that sets one of the run's options, and the check box that shows the option.
struct OptionSwitch {
  const char* short_form;
  const char* long_form;
  Control box;
};

// In the order start-up applies them.
inline constexpr OptionSwitch kOptionSwitches[] = {
    {"/ID", "/IMPORTDESC", Control::ImportDiz},
    {"/FBBS", "/FILESBBS", Control::UseFilesBbs},
    {"/FND", "/FILENAMEDESC", Control::UseFilenameDesc},
    {"/H", "/HATCH", Control::HatchNetwork},
    {"/DO", "/DELOFFLINE", Control::DeleteOffline},
    {"/SCD", "/SCANCDROMS", Control::ScanCDROMs},
};

inline constexpr char kHelpSwitch[] = "/?";
inline constexpr const char* kVersionSwitches[] = {"/VER", "/VERSION"};
inline constexpr const char* kQuietSwitches[] = {"/Q", "/QUIET"};
// A run that changes nothing and prints what it would do; "--dry-run" is read as the second.
inline constexpr const char* kPreviewSwitches[] = {"/N", "/PREVIEW"};

// The option that a check box shows.
bool& OptionOf(RunOptions& options, Control box);

// Whether start-up reads a switch of this name (with or without its "/", any case).
bool IsKnownSwitch(const std::string& name);

}  // namespace marlwick
