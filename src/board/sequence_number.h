#pragma once

#include <cstdint>

#include "common/run_context.h"

namespace marlwick {

inline constexpr char kSeqNumFileName[] = "DBSEQ.DAT";

// Hands out the board's next file sequence number from DBSEQ.DAT in DataPath, which holds
// the last one handed out as a 32-bit little-endian number (a missing or empty file counts
// as 1, a file of 1 to 3 bytes as a number whose missing high bytes are 0). Numbers run from
// 1 to 3,999,999 and then start again at 1; a stored number outside that range is followed
// by 1 as well. The file is shared, without a lock, with the board's programs, which take
// numbers from it too. A failure is logged, sets `failed` and gives 0.
int32_t GetSeqNum(RunContext& context, bool& failed);

// The number GetSeqNum would hand out next, read without handing it out; `exists` tells
// whether DBSEQ.DAT is there. Fails when the file is there but cannot be read.
Status PeekSeqNum(RunContext& context, int32_t* next, bool* exists);

}  // namespace marlwick
