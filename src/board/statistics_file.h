#pragma once

#include <cstdint>

#include "common/run_context.h"

namespace marlwick {

inline constexpr char kStatisticsFileName[] = "STATKELB.DAT";

// Adds the run's number of added files to the two counters of STATKELB.DAT in DataPath (the
// 32-bit numbers at bytes 56 and 52), creating the file when missing. Only the first 88 bytes
// are read and written; every other byte is kept. Fails when the file cannot be opened, read or
// written, or a counter would leave the 32-bit range (nothing is written then).
Status AddToStatistics(RunContext& context, int64_t files_added);

// The two counters AddToStatistics adds to, as STATKELB.DAT holds them now (the one at byte
// 52 first); `exists` tells whether the file is there. A missing file reads as zeros.
Status ReadStatistics(RunContext& context, int32_t* at52, int32_t* at56, bool* exists);

}  // namespace marlwick
