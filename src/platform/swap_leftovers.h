#pragma once

#include <mutex>
#include <set>
#include <string>

namespace marlwick {

// What a killed run left of its swaps is removed before the first swap into a directory;
// later swaps of this run leave nothing behind. `remove` is the system's own sweep of one
// directory.
class SwapLeftoverSweep {
 public:
  explicit SwapLeftoverSweep(void (*remove)(const std::string& directory)) : remove_(remove) {}

  void Once(const std::string& directory) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (swept_.insert(directory).second) remove_(directory);
  }

 private:
  void (*remove_)(const std::string& directory);
  std::mutex mutex_;
  std::set<std::string> swept_;
};

}  // namespace marlwick
