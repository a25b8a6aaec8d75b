#pragma once

#include "sync/run_session.h"

namespace marlwick {

// The second pass of a run: adds a record for every listed file that a selected database does
// not hold yet, with a description from FILES.BBS, from the file itself or from its name, and
// hatches new files of network databases. Counts FilesAdded and logs every addition. A failure
// is logged and ends the scan.
void ScanDirectories(RunSession& session);

}  // namespace marlwick
