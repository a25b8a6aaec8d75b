#pragma once

#include "common/run_context.h"
#include "describe/archive_description.h"
#include "describe/files_bbs.h"

namespace marlwick {

// What the scans share beyond the run context: the directory's FILES.BBS list and the
// describer with the batch it started last. One session lives as long as the program.
struct SyncSession {
  explicit SyncSession(RunContext& context) : context(context), describer(context) {}

  RunContext& context;
  FilesBbsList files_bbs;
  ArchiveDescriber describer;
};

}  // namespace marlwick
