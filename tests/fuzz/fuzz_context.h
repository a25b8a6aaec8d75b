#pragma once

#include "common/event_pump.h"
#include "common/run_options.h"

namespace marlwick::fuzzing {

// The yield of a run without a window.
class NoEvents : public EventPump {
 public:
  void DoEvents() override {}
};

// Every option on, so that the readers that consult the options all run.
inline RunOptions EveryOption() {
  RunOptions options;
  options.UseFilesBbs = options.ImportDiz = options.UseFilenameDesc = options.HatchNetwork =
      options.DeleteOffline = options.ScanCDROMs = true;
  return options;
}

}  // namespace marlwick::fuzzing
