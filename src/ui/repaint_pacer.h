#pragma once

#include <chrono>

namespace marlwick {

// Lets a face repaint at most about 20 times a second while a run works: a run in the window
// costs what a quiet run costs.
class RepaintPacer {
 public:
  // True, and the time noted, when the last repaint is far enough back.
  bool Due() {
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < kInterval) return false;
    last_ = now;
    return true;
  }
  // Notes a repaint made now whatever the pace (a change the user must see at once).
  void Made() { last_ = std::chrono::steady_clock::now(); }

 private:
  static constexpr auto kInterval = std::chrono::milliseconds(50);
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace marlwick
