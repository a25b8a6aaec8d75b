#pragma once

#include <ostream>
#include <string>

namespace marlwick {

// Where a preview's run sends its output: the run log's entries and the preview's own notes
// to `entries`, the error log's lines to `errors`. Everything else the run would write lands
// in the preview's own directory, through the layer the preview runs on.
struct Preview {
  std::ostream& entries;
  std::ostream& errors;
};

}  // namespace marlwick
