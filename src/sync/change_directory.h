#pragma once

#include <string>

#include "sync/run_session.h"

namespace marlwick {

// Points the directory listing and the active directory at a directory (upper-cased; one
// that is not absolute lies under the home directory) and, when FILES.BBS descriptions are in
// use, loads its FILES.BBS. A directory that does not exist leaves the listing and the active
// directory as they were, while the FILES.BBS list is emptied. True when the listing now
// shows the directory.
bool ChangeDirectory(RunSession& session, const std::string& directory);

}  // namespace marlwick
