#pragma once

#include <cstdint>

namespace marlwick {

// The change stamps of a live pair as a scan read it (0 where unknown): the scan's result
// replaces the pair only while it is still so.
struct LivePairStamps {
  uint64_t records = 0;
  uint64_t store = 0;
  // Both stamps move with any write made after they were read.
  bool settled = false;

  bool operator==(const LivePairStamps& other) const {
    return records == other.records && store == other.store;
  }
  // Both files' stamps were read (0 is "cannot tell").
  bool Known() const { return records != 0 && store != 0; }
};

}  // namespace marlwick
