#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace marlwick {

// Text helpers. Positions are 1-based where a caller passes them; trimming removes spaces
// only; a line break is CR LF. None of them throws.

inline constexpr char kCrLf[] = "\r\n";

// Trims spaces (character 32 only) from both ends, or one end.
std::string Trim(std::string_view text);
std::string TrimRight(std::string_view text);

// Splits `source` at `delimiter` (compared without regard to case) into at most `limit`
// pieces (below 1: no limit; the last piece keeps the rest). `parts` gets max(pieces,
// min_count, 1) entries; parts[0] is the first piece, entries beyond the pieces are "".
void SplitString(std::string_view delimiter, std::string_view source,
                 std::vector<std::string>& parts, int32_t limit = 0, int32_t min_count = 0);

// Pads `source` to `width` with the first character of `pad_char` (a space when empty):
// mode "PAD_RIGHT" (the default for any other mode), "PAD_LEFT" or "PAD_CENTER". A longer
// source is cut to `width`; a cut never splits a character, the rest is padded with spaces.
// A negative width gives "".
std::string PadString(std::string_view source, int32_t width, std::string_view pad_char,
                      std::string_view mode);

// Replaces the first `count` (below 1: all) non-overlapping occurrences of `find`, left to
// right. With `repeat` (`count` ignored), a replacement shorter than `find` is applied until
// no occurrence is left, in time linear in the source; where occurrences of `find` can
// overlap, the leftmost is always replaced first. A replacement at least as long as `find`
// could grow the text without end, so that repeat makes one pass.
std::string ReplaceText(std::string_view source, std::string_view find,
                        std::string_view replacement, int32_t count = 0, bool repeat = false);

// Breaks lines longer than `width` after their last space or hyphen (or hard, inside a
// word), with CR LF breaks; `skip_codes` widens a line by 2 for each character 3 in it.
// `after_line` runs after every line produced (the window's event pump).
std::string WordWrap(std::string_view source, int32_t width, bool skip_codes,
                     const std::function<void()>& after_line = nullptr);

// The lines WordWrap makes of `source` for a field `width` columns wide, each without its
// break and the space it was broken after.
std::vector<std::string> WrappedLines(std::string_view source, int32_t width);

// Every CR LF, lone CR and lone LF becomes CR LF (LF CR counts as two breaks).
std::string NormalizeNewLines(std::string_view source);

// Occurrences of `find`, overlapping ones too, from 1-based position `start` (0 means 1).
int32_t CountOccurrences(std::string_view source, std::string_view find, int32_t start = 0);

std::string TrimLeadingNewLines(std::string_view source, bool trim_spaces);
std::string TrimTrailingNewLines(std::string_view source, bool trim_spaces);
std::string TrimNewLines(std::string_view source, bool trim_spaces);

}  // namespace marlwick
