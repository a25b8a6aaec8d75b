#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/charset_converter.h"

namespace marlwick {

// The text of an ID3v2 text frame's data (its encoding byte, then the text) as UTF-8. The
// encoding byte says how the text is stored: 00 ISO-8859-1 (turned into UTF-8 by `latin1`),
// 01 UTF-16 with a byte-order mark, 02 UTF-16 big-endian, 03 UTF-8. A text ends at its
// encoding's terminator, one zero byte or, in UTF-16, two; a version 4 frame may hold
// further strings after it, which are joined with "/". Nothing here fails: a byte or a
// UTF-16 unit that cannot be decoded becomes "?", and so does the text of an unknown
// encoding.
std::string DecodeFrameText(std::string_view data, uint8_t version, CharsetConverter& latin1);

// An ISO-8859-1 text such as an ID3v1 field, up to its first zero byte, as UTF-8.
std::string DecodeLatin1Text(std::string_view text, CharsetConverter& latin1);

}  // namespace marlwick
