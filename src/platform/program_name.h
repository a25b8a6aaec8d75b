#pragma once

#include <string>

#include "platform/env.h"

namespace marlwick {

// The running program's file name without its directory and extension ("marlwick"), as the
// error log and the tag errors name their source.
std::string ProgramName(Env& env);

}  // namespace marlwick
