#pragma once

#include <string>

#include "board/file_record.h"
#include "common/run_context.h"

namespace marlwick {

inline constexpr char kSpoolFileName[] = "SPOOL.NET";
inline constexpr char kValidateFileName[] = "VALIDATE.0";

// Appends the new record and its long description to the network spool of DataPath:
// VALIDATE.0 when `validate_hatch` is 1, SPOOL.NET otherwise. The entry goes in with one
// write, so a reader never sees a record without its description. Throws ProcedureFailure
// when the spool cannot be opened or written; the directory scan's trap takes it.
void HatchFile(RunContext& context, const FileRecord& record, const std::string& description,
               int32_t validate_hatch);

}  // namespace marlwick
