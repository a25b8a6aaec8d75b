/*
 * Resolves a board directory and points the session's listing and progress display at it, then
 * loads its FILES.BBS when that option is on, all inside TrapAndLog.
 */
#include "sync/change_directory.h"

#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace marlwick {

bool ChangeDirectory(RunSession& session, const std::string& directory) {
  RunContext& context = session.context;
  bool switched = false;
  TrapAndLog(context, "ChangeDirectory", "modMarlwick", [&] {
    std::string d = UpperCase(Trim(directory));
    if (!IsAbsoluteBoardPath(d)) d = BoardFilePath(context.SysPaths.HomePath, d);
    if (DirExists(context.env, d)) {
      session.listing.SetPath(d);
      session.progress.SetCurrentDirectory(d);
      switched = true;
    }
    if (context.options.UseFilesBbs) {
      // Runs with the same path whether or not the directory exists; should this throw, `switched`
      // is already true for an existing directory.
      session.files_bbs.ReadFilesBBS(context, d);
    }
  });
  return switched;
}

}  // namespace marlwick
