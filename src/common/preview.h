#pragma once

#include <ostream>
#include <string>

namespace marlwick {

// Where a preview's run sends what a real run would write on the board, so that the board
// is left byte for byte as it was. Every end of the engine that writes asks the run context
// for this one switch: the run log's entries and the preview's own notes go to `entries`,
// error lines to `errors`, and work copies, extractions and the batch file to
// `work_directory`, a directory of the preview's own that its owner removes afterwards.
struct Preview {
  std::string work_directory;
  std::ostream& entries;
  std::ostream& errors;
};

}  // namespace marlwick
