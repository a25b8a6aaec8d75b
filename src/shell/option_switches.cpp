/*
 * Finds the run option that a check box shows and recognises start-up switch names against the
 * switch lists.
 */
#include "shell/option_switches.h"

#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {

bool* OptionOf(RunOptions& options, Control box) {
  for (const OptionSwitch& s : kOptionSwitches) {
    // The address points into the caller's options, so writing through it changes that run's
    // option.
    if (s.box == box) return &(options.*s.option);
  }
  return nullptr;
}

bool IsKnownSwitch(const std::string& name) {
  std::string wanted = UpperCase(Trim(name));
  // Trimmed and capitalised, with a slash added if missing: " fbbs" and "/Fbbs" both become
  // "/FBBS".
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
  for (const char* known : kKeepDescriptionSwitches) {
    if (is(known)) return true;
  }
  for (const OptionSwitch& s : kOptionSwitches) {
    if (is(s.short_form) || is(s.long_form)) return true;
  }
  return false;
}

}  // namespace marlwick
