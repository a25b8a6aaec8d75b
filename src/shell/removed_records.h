#pragma once

#include <string>
#include <vector>

#include "board/removal_journal_format.h"
#include "platform/board_text_display.h"

namespace marlwick {

// The --removed listing of records the removal journal keeps: a heading, then one line each,
// oldest first: when it was removed, the database, the file, why, and its short description.
std::vector<std::string> RemovedRecordLines(const std::vector<JournalRemoval>& removals,
                                            const BoardTextDisplay& display);

}  // namespace marlwick
