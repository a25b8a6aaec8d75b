#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "id3/tag_file.h"
#include "platform/env.h"

namespace marlwick {

// Puts `area` in place of the `old_area_size` bytes at `area_start` of the open MP3 file,
// keeping every byte before and after them. The new content is built in a temporary file and
// swapped in by the layer's safe replace, so the MP3 file is at every moment either old or
// new; `mp3` is closed on success. On failure the MP3 file keeps its old content, the
// temporary file is removed and the TagError is passed on.
void RebuildWithTagArea(Env& env, TagFile& mp3, const std::string& mp3_path, uint64_t area_start,
                        uint64_t old_area_size, std::string_view area, const std::string& source);

}  // namespace marlwick
