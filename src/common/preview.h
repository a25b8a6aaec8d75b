#pragma once

#include <ostream>
#include <string>

#include "platform/board_text_display.h"

namespace marlwick {

// Where a preview's run sends its output: the run log's entries and the preview's own notes
// to `entries`, the error log's lines to `errors`. Everything else the run would write lands
// in the preview's own directory, through the layer the preview runs on. Both show the
// board's text in the terminal's charset (`display`).
struct Preview {
  std::ostream& entries;
  std::ostream& errors;
  const BoardTextDisplay& display;
};

}  // namespace marlwick
