#include "support/temp_base.h"

namespace marlwick::testing_support {

// TMPDIR, or /tmp.
std::filesystem::path TempBase() { return std::filesystem::temp_directory_path(); }

}  // namespace marlwick::testing_support
