#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_context.h"

namespace marlwick {

// Looks `key` up in the network entry file NET.n of DataPath (n = `network` in decimal):
// lines of key=value, split at the first "=", spaces around both ignored, keys compared
// without regard to case; the first matching line wins. Lines end at CR LF, CR or LF. Gives
// "" for a network below 1, a blank key, a missing file or a missing key, none of which is a
// failure. A failure is logged, sets `failed` and gives "".
std::string GetNetEntry(RunContext& context, int32_t network, std::string_view key, bool& failed);

}  // namespace marlwick
