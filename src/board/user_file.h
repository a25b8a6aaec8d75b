#pragma once

#include <cstdint>

#include "board/user_record.h"
#include "common/run_context.h"

namespace marlwick {

// Reads record `record_number` (from 1) of USERFILE.DAT in DataPath. A record cut short by
// the file's end gives the bytes that exist and spaces for the rest; a record beyond the end
// is all spaces. A failure (a missing file, a record number below 1) is logged, sets
// `failed` and gives a blank record.
UserRecord GetUser(RunContext& context, int32_t record_number, bool& failed);

}  // namespace marlwick
