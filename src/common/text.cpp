/*
 * Byte-string helpers for space-only trimming, case-insensitive splitting, padding, replacement,
 * word wrapping and CR LF line ends. Several of them feed each other: WrappedLines splits what
 * WordWrap produces, and both WordWrap and NormalizeNewLines rewrite line ends through
 * ReplaceText. SplitString and PadString take UpperCase and CharacterCut from the text-encoding
 * layer. Each function works only on its arguments and returns a new string.
 */
#include "common/text.h"

#include "platform/text_encoding.h"

namespace marlwick {

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  // The last non-space is sure to exist once a first one was found, so "  ab " gives "ab".
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string TrimRight(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

void SplitString(std::string_view delimiter, std::string_view source,
                 std::vector<std::string>& parts, int32_t limit, int32_t min_count) {
  std::vector<std::string> pieces;
  if (!source.empty()) {
    if (delimiter.empty()) {
      pieces.emplace_back(source);
    } else {
      // Case mapping keeps byte positions, so positions found in the upper-cased copy hold
      // in the source.
      std::string upper_source = UpperCase(source);
      std::string upper_delimiter = UpperCase(delimiter);
      size_t start = 0;
      for (;;) {
        // Once limit - 1 pieces exist, the search is skipped and the remainder becomes the last
        // piece: limit 2 on "a,b,c" at "," gives "a" and "b,c".
        bool last_allowed = limit >= 1 && static_cast<int32_t>(pieces.size()) == limit - 1;
        size_t hit = last_allowed ? std::string::npos : upper_source.find(upper_delimiter, start);
        if (hit == std::string::npos) {
          pieces.emplace_back(source.substr(start));
          break;
        }
        pieces.emplace_back(source.substr(start, hit - start));
        start = hit + delimiter.size();
      }
    }
  }
  size_t count = pieces.size();
  // An empty source still yields one "" entry; "a" with min_count 3 gives "a", "" and "".
  if (min_count > 0 && count < static_cast<size_t>(min_count)) count = min_count;
  if (count == 0) count = 1;
  pieces.resize(count);
  parts = std::move(pieces);
}

std::string PadString(std::string_view source, int32_t width, std::string_view pad_char,
                      std::string_view mode) {
  if (width < 0) return "";
  size_t target = static_cast<size_t>(width);
  if (source.size() > target) {
    // The cut keeps at most target bytes without splitting a character, and the gap it leaves is
    // filled with spaces, never with pad.
    size_t kept = CharacterCut(source, target);
    return std::string(source.substr(0, kept)) + std::string(target - kept, ' ');
  }
  char pad = pad_char.empty() ? ' ' : pad_char.front();
  std::string how = UpperCase(Trim(mode));
  size_t missing = target - source.size();
  if (how == "PAD_LEFT") return std::string(missing, pad) + std::string(source);
  if (how == "PAD_CENTER") {
    // An odd amount of padding puts the extra pad on the right: "ab" to width 5 gets one pad on
    // the left and two on the right.
    return std::string(missing / 2, pad) + std::string(source) +
           std::string(missing - missing / 2, pad);
  }
  return std::string(source) + std::string(missing, pad);
}

namespace {

std::string ReplaceOnce(std::string_view source, std::string_view find,
                        std::string_view replacement, int32_t count) {
  std::string out;
  size_t start = 0;
  int32_t done = 0;
  while (count < 1 || done < count) {
    size_t hit = source.find(find, start);
    if (hit == std::string_view::npos) break;
    out.append(source.substr(start, hit - start));
    out.append(replacement);
    start = hit + find.size();
    ++done;
  }
  out.append(source.substr(start));
  return out;
}

// Replaces every occurrence of a `find` longer than `replacement` until none is left, in one
// walk: each replacement is read again as if it stood in the source, so an occurrence that it
// completes with the text before or after it is found at once. Every replacement shortens
// the text, so the walk reads at most the source and the replacements it made.
std::string ReplaceUntilGone(std::string_view source, std::string_view find,
                             std::string_view replacement) {
  std::string out;
  out.reserve(source.size());
  std::string pending;  // replacement text still to be read, last character first
  size_t next = 0;
  while (next < source.size() || !pending.empty()) {
    if (pending.empty()) {
      out.push_back(source[next++]);
    } else {
      out.push_back(pending.back());
      pending.pop_back();
    }
    // Pending holds the replacement reversed, so popping from the back feeds it in order. With
    // find "ab" and replacement "", the source "aabb" is cut back to "a" at the first "b" and to
    // "" at the second.
    if (out.ends_with(find)) {
      out.resize(out.size() - find.size());
      pending.append(replacement.rbegin(), replacement.rend());
    }
  }
  return out;
}

}  // namespace

std::string ReplaceText(std::string_view source, std::string_view find,
                        std::string_view replacement, int32_t count, bool repeat) {
  // An empty find would match everywhere, and an identical replacement changes nothing, so both
  // return the source as it is.
  if (find.empty() || replacement == find) return std::string(source);
  // A replacement at least as long as `find` never shortens the text: passes repeated until
  // no occurrence is left could grow it without end, or take one pass per character. Such a
  // repeat makes one pass.
  if (repeat && replacement.size() < find.size()) {
    return ReplaceUntilGone(source, find, replacement);
  }
  return ReplaceOnce(source, find, replacement, repeat ? 0 : count);
}

std::string WordWrap(std::string_view source, int32_t width, bool skip_codes,
                     const std::function<void()>& after_line) {
  // A source shorter than width comes back untouched, even its line ends; a source exactly width
  // bytes long goes through the loop.
  if (width < 1 || source.size() < static_cast<size_t>(width)) return std::string(source);
  // Every break becomes a single LF for the search; breaks in the output are written as CR LF.
  std::string text = ReplaceText(ReplaceText(source, "\r\n", "\n"), "\r", "\n");
  std::string result;
  size_t position = 0;
  std::string_view rest;
  for (;;) {
    size_t window = static_cast<size_t>(width);
    if (skip_codes) {
      std::string_view span = std::string_view(text).substr(position, window);
      for (char c : span) {
        // Only characters 3 inside the unwidened span count, so codes among the added bytes do not
        // widen the window further.
        if (c == '\x03') window += 2;
      }
    }
    std::string_view piece = std::string_view(text).substr(position, window);
    size_t line_feed = piece.find('\n');
    if (line_feed != std::string_view::npos) {
      result.append(piece.substr(0, line_feed)).append(kCrLf);
      position += line_feed + 1;
    } else if (piece.size() < window) {
      rest = piece;
      break;
    } else {
      // The break comes after the space or hyphen, which stays at the end of the line: at width 5,
      // "ab cdef" gives "ab " and a break, then "cdef" as the rest.
      size_t breaker = piece.find_last_of(" -");
      if (breaker != std::string_view::npos) {
        result.append(piece.substr(0, breaker + 1)).append(kCrLf);
        position += breaker + 1;
      } else {
        result.append(piece).append(kCrLf);
        position += window;
      }
    }
    if (after_line) after_line();
  }
  result.append(rest);
  return result;
}

std::vector<std::string> WrappedLines(std::string_view source, int32_t width) {
  std::vector<std::string> lines;
  // TrimRight removes the space that each line was broken after.
  SplitString(kCrLf, WordWrap(source, width, false), lines);
  for (std::string& line : lines) line = TrimRight(line);
  return lines;
}

std::string NormalizeNewLines(std::string_view source) {
  // CR LF first becomes CR, then LF becomes CR, then every CR becomes CR LF, so LF CR becomes two
  // breaks.
  return ReplaceText(ReplaceText(ReplaceText(source, "\r\n", "\r"), "\n", "\r"), "\r", "\r\n");
}

int32_t CountOccurrences(std::string_view source, std::string_view find, int32_t start) {
  if (source.empty() || find.empty() || start < 0) return 0;
  // Start is 1-based, so start 3 begins the search at index 2. Stepping one past each hit counts
  // overlapping matches: "aaa" with "aa" gives 2.
  size_t position = start == 0 ? 0 : static_cast<size_t>(start) - 1;
  int32_t count = 0;
  while (position < source.size()) {
    size_t hit = source.find(find, position);
    if (hit == std::string_view::npos) break;
    ++count;
    position = hit + 1;
  }
  return count;
}

std::string TrimLeadingNewLines(std::string_view source, bool trim_spaces) {
  std::string_view text = source;
  // With trim_spaces, the spaces after each removed break go too, so "\r\n  \r\nX" gives "X";
  // without it, the result is "  \r\nX".
  while (text.substr(0, 2) == kCrLf) {
    text.remove_prefix(2);
    if (trim_spaces) {
      size_t first = text.find_first_not_of(' ');
      text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    }
  }
  return std::string(text);
}

std::string TrimTrailingNewLines(std::string_view source, bool trim_spaces) {
  std::string_view text = source;
  while (text.size() >= 2 && text.substr(text.size() - 2) == kCrLf) {
    text.remove_suffix(2);
    if (trim_spaces) {
      size_t last = text.find_last_not_of(' ');
      text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
    }
  }
  return std::string(text);
}

std::string TrimNewLines(std::string_view source, bool trim_spaces) {
  return TrimTrailingNewLines(TrimLeadingNewLines(source, trim_spaces), trim_spaces);
}

}  // namespace marlwick
