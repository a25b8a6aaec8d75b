#pragma once

#include <string>

#include "platform/env.h"

namespace marlwick {

// Which description file an archive carries, told from the names in its directory, which are
// stored as plain bytes: "FILE_ID.DIZ" before "DESC.SDI", "" for neither. The archive is read
// as a stream, so memory stays small for any size; it is opened exclusively, so an archive
// that another program holds gives "".
std::string DescriptionFileNameIn(Env& env, const std::string& archive);

}  // namespace marlwick
