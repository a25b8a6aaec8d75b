#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

namespace marlwick {

// Which description file an archive carries, told from the names in its directory, which are
// stored as plain bytes: "FILE_ID.DIZ" before "DESC.SDI", "" for neither. The archive is read
// as a stream, so memory stays small for any size; it is opened exclusively, so an archive
// that another program holds gives "".
std::string DescriptionFileNameIn(Env& env, const std::string& archive);

// The same for an archive already open, from its start.
std::string DescriptionFileNameIn(File& archive);

// The archive opened as the search opens it: exclusively, so that an archive another program
// holds (still being uploaded, say) is not looked into; null when it cannot be.
std::unique_ptr<File> OpenArchiveForSearch(Env& env, const std::string& archive);

}  // namespace marlwick
