/*
 * Gathers network entries for a scan's records and appends them to a spool file in DataPath,
 * creating it when missing.
 */
#include "board/network_spool.h"

#include <memory>

#include "common/board_paths.h"

namespace marlwick {

void PendingHatch::Add(const FileRecord& record, std::string_view description,
                       int32_t validate_hatch) {
  // Each call sets the spool, so the last record added picks it for all the gathered entries.
  spool = validate_hatch == 1 ? kValidateFileName : kSpoolFileName;
  entries.append(record.bytes()).append(description);
}

Status AppendToSpool(Env& env, const SysPathsRecord& paths, const std::string& spool,
                     std::string_view entries) {
  std::unique_ptr<File> file;
  Status s = env.OpenFile(BoardFilePath(paths.DataPath, spool), Access::kAppend, Share::kDenyNone,
                          Disposition::kOpenAlways, &file);
  if (s.ok()) s = file->Append(entries);
  if (s.ok()) s = file->Sync();
  // Closed whatever happened before; an earlier failure wins over the close's status.
  Status closed = file ? file->Close() : Status::OK();
  return s.ok() ? closed : s;
}

}  // namespace marlwick
