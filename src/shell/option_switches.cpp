#include "shell/option_switches.h"

#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {

bool& OptionOf(RunOptions& options, Control box) {
  switch (box) {
    case Control::UseFilesBbs:
      return options.UseFilesBbs;
    case Control::ImportDiz:
      return options.ImportDiz;
    case Control::UseFilenameDesc:
      return options.UseFilenameDesc;
    case Control::HatchNetwork:
      return options.HatchNetwork;
    case Control::DeleteOffline:
      return options.DeleteOffline;
    default:
      return options.ScanCDROMs;
  }
}

bool IsKnownSwitch(const std::string& name) {
  std::string wanted = UpperCase(Trim(name));
  if (wanted.empty() || wanted[0] != '/') wanted.insert(0, "/");
  auto is = [&](const char* known) { return wanted == known; };
  if (is(kHelpSwitch)) return true;
  for (const char* known : kVersionSwitches) {
    if (is(known)) return true;
  }
  for (const char* known : kQuietSwitches) {
    if (is(known)) return true;
  }
  for (const char* known : kPreviewSwitches) {
    if (is(known)) return true;
  }
  for (const OptionSwitch& s : kOptionSwitches) {
    if (is(s.short_form) || is(s.long_form)) return true;
  }
  return false;
}

}  // namespace marlwick
