#pragma once

#include <chrono>
#include <cstdint>

namespace marlwick {

// How long after one change another may leave a file's or directory's times as they were.
// Fine times still come from the kernel's clock tick (10 ms at the slowest common rate); FAT
// and some shares keep whole seconds, two of them on FAT. A time of whole seconds is taken for
// such a file system.
inline constexpr int64_t kFineTimeGranularityNs = 20'000'000;
inline constexpr int64_t kCoarseTimeGranularityNs = 2'000'000'000;

inline bool WholeSeconds(int64_t time_ns) { return time_ns % 1'000'000'000 == 0; }

// Whether a change made after `now_ns` could still carry the time `last_change_ns` (of whole
// seconds when `coarse`), so that the times would not show it.
inline bool TimeMayHideAChange(int64_t last_change_ns, bool coarse, int64_t now_ns) {
  int64_t granularity = coarse ? kCoarseTimeGranularityNs : kFineTimeGranularityNs;
  return now_ns - last_change_ns < granularity;
}

// The wall clock in nanoseconds since 1970, as file times count.
inline int64_t WallClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace marlwick
