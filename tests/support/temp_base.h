#pragma once

#include <filesystem>

namespace marlwick::testing_support {

// The directory that tests make their temporary directories in: the system's temporary
// directory, reached by a path short enough for the boards built there (a board's paths must
// fit the 40 characters of SYSPATHS.CFG's fields). One implementation per system.
std::filesystem::path TempBase();

}  // namespace marlwick::testing_support
