/*
 * Writes one hatch entry per call. It opens the spool that validate_hatch picks under DataPath,
 * creating the file when it is absent, then appends the record bytes with the description and
 * closes the file.
 */
#include "sync/hatching.h"

#include <memory>

#include "common/board_paths.h"
#include "common/trap.h"

namespace marlwick {

void HatchFile(RunContext& context, const FileRecord& record, const std::string& description,
               int32_t validate_hatch) {
  std::string path = BoardFilePath(context.SysPaths.DataPath,
                                   validate_hatch == 1 ? kValidateFileName : kSpoolFileName);
  std::unique_ptr<File> spool;
  ThrowIfFailed(context.env.OpenFile(path, Access::kAppend, Share::kDenyNone,
                                     Disposition::kOpenAlways, &spool));
  ThrowIfFailed(spool->Append(record.bytes() + description));
  ThrowIfFailed(spool->Close());
}

}  // namespace marlwick
