#pragma once

#include <cstdint>
#include <string>

#include "id3/frame_store.h"

namespace marlwick {

// Tag areas are created and grown in steps of this size, so that a later, slightly larger
// tag still fits in place.
inline constexpr uint64_t kTagAreaStep = 2048;

// The smallest multiple of kTagAreaStep above the image's length (never equal to it).
uint64_t TagAreaSize(uint64_t image_length);

// The version 3 tag that `frames` make: header, one frame per tag holding a zero encoding
// byte and the text, four zero bytes. Identifiers containing "ID3" are left out. The size
// field is left zero for SetTagSize. Fails, with the reason in `problem`, for an identifier
// shorter than four characters and for a tag larger than a tag size can describe.
bool BuildTagImage(const FrameStore& frames, std::string* image, std::string* problem);

void SetTagSize(std::string& image, uint32_t size);

}  // namespace marlwick
