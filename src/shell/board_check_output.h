#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/board_text_display.h"
#include "platform/board_text_utf8.h"
#include "shell/board_check.h"

namespace marlwick {

// The check as a person reads it: a section each for SYSPATHS.CFG, the databases, ARCS.CFG and
// the board's numbers, in aligned columns, then the problems, then "ready" or how many
// problems there are. Board texts are shown in the terminal's charset.
std::string BoardCheckText(const BoardCheck& check, const BoardTextDisplay& display);

// The same as one JSON document for scripts, board texts in UTF-8; `board` is the home
// directory on this system.
nlohmann::ordered_json BoardCheckDocument(const BoardCheck& check, const std::string& board,
                                          const BoardTextUtf8& utf8);

}  // namespace marlwick
