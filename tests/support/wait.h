#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace marlwick::testing_support {

// Waits until `done` holds, asking every 10 ms for up to thirty seconds: bounded, not timed,
// so that another process on a loaded machine is given ample time. Returns the last answer.
inline bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace marlwick::testing_support
