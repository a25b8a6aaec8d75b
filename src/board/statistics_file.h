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

}  // namespace marlwick
