#pragma once

#include <cstdint>
#include <optional>

#include "board/database_walk.h"

namespace marlwick {

// The walk's progress in per cent: the group record being walked divided by twice the number
// of group records, halves rounded to even, plus `offset` (0 for the database scan, 50 for
// the directory scan); nullopt when there are no group records.
std::optional<int64_t> ProgressFigure(const WalkPosition& position, int offset);

}  // namespace marlwick
