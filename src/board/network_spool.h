#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/file_record.h"
#include "common/sys_paths.h"
#include "platform/env.h"

namespace marlwick {

inline constexpr char kSpoolFileName[] = "SPOOL.NET";
inline constexpr char kValidateFileName[] = "VALIDATE.0";

// A database's new files waiting to be hatched: the spool of DataPath they go to and their
// entries, each a record followed by its long description. They are written only once the
// records are in the database, so that a run that ends before hatches nothing and the next
// run adds and hatches the files once.
struct PendingHatch {
  std::string spool;  // kSpoolFileName or kValidateFileName
  std::string entries;

  // A new file: to VALIDATE.0 when `validate_hatch` is 1, to SPOOL.NET otherwise.
  void Add(const FileRecord& record, std::string_view description, int32_t validate_hatch);
  bool empty() const { return entries.empty(); }
};

// Appends the entries to the spool in DataPath in one write, so that a reader never sees a
// record without its description, and flushes them to disk.
Status AppendToSpool(Env& env, const SysPathsRecord& paths, const std::string& spool,
                     std::string_view entries);

}  // namespace marlwick
