#pragma once

#include <cstdint>
#include <string>

#include "board/database_walk.h"
#include "common/window_port.h"

namespace marlwick {

// Adds to a counter label, whose text is its count.
void AddToCounter(WindowPort& window, Label counter, int64_t amount);

// Shows the walk's progress in PctDone as "(n%)": the group record being walked divided by
// twice the number of group records, in per cent, halves rounded to even, plus `offset`
// (0 for the database scan, 50 for the directory scan); then lets the window breathe.
void ShowProgress(WindowPort& window, const WalkPosition& position, int offset);

}  // namespace marlwick
