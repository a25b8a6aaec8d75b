#pragma once

#include <string>
#include <string_view>

#include "common/run_context.h"

namespace marlwick {

// A short text block from an MP3 file's tags (ID3v2, else ID3v1): "Artist - Title", the file's
// long name in lower case and an empty line, then Song, Artist, Album, Year and Genre lines
// for the values present. The tags' texts are decoded by their encodings and written in the
// board's charset, "?" for what cannot be decoded or has no place in it. "" for a missing
// file or one without tags.
std::string GetID3Info(RunContext& context, const std::string& path);

// Every letter of a UTF-8 text that begins a word in upper case, every other letter in lower
// case; words begin after a space, tab, line feed, vertical tab, form feed, carriage return
// or NUL. Bytes that are no UTF-8 stay as they are.
std::string ProperCase(std::string_view text);

}  // namespace marlwick
