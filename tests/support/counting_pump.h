#pragma once

#include "common/event_pump.h"

namespace marlwick::testing_support {

// The yield to a window that is not there; counts how often the engine gave way.
class CountingPump : public EventPump {
 public:
  void DoEvents() override { ++events; }
  int events = 0;
};

}  // namespace marlwick::testing_support
