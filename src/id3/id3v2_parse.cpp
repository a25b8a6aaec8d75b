/*
 * Reads an ID3v2 tag through callbacks, so the callers decide where the bytes come from and where
 * the frames go. FindTagHeader scans in overlapping blocks for "ID3", and ParseTagHeader decodes
 * the seven header fields after it. ParseFrames walks the frame headers of versions 2, 3 and 4 and
 * hands each identifier with its data to a StoreFrame callback. ParseTcon splits a TCON text into
 * a genre number and a name. ZeroPaddedAt lets fixed-size reads run past the end of their data.
 */
#include "id3/id3v2_parse.h"

#include <algorithm>

#include "id3/genre_table.h"
#include "id3/id3v2_format.h"

namespace marlwick {
namespace {

constexpr std::string_view kAudioFrameMarker = "\xFF\xFB";
// Consecutive blocks overlap by three bytes, so that an "ID3" across a block boundary is
// found.
constexpr uint64_t kSearchStep = kSearchBlockSize - kId3v2Marker.size();

// Copies whatever exists of the n bytes from offset and leaves the rest zero; an offset at or past
// the end gives n zeros.
std::string ZeroPaddedAt(std::string_view bytes, uint64_t offset, size_t n) {
  std::string out(n, '\0');
  if (offset < bytes.size()) {
    std::string_view present = bytes.substr(offset, n);
    std::copy(present.begin(), present.end(), out.begin());
  }
  return out;
}

bool AllZero(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

std::optional<uint8_t> ParseGenreNumber(std::string_view digits) {
  size_t first = digits.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // " 17 " becomes "17". Only plain digits are accepted, with no sign, and anything above 255
  // gives nothing.
  digits = digits.substr(first, digits.find_last_not_of(' ') - first + 1);
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return std::nullopt;
  }
  return static_cast<uint8_t>(value);
}

}  // namespace

uint64_t FindTagHeader(uint64_t length, const ReadBytes& read) {
  for (uint64_t start = 0;; start += kSearchStep) {
    // The final block takes the whole remainder, so it can be one byte longer than
    // kSearchBlockSize; an empty file reads a single empty block.
    bool last = start + kSearchBlockSize + 1 >= length;
    uint64_t n = last ? length - start : kSearchBlockSize;
    std::string block = read(start, static_cast<size_t>(n));
    size_t at = block.find(kId3v2Marker);
    // The result is the 0-based offset, plus 3 for the marker, plus 1 to make it 1-based; "ID3" at
    // offset 0 gives 4.
    if (at != std::string::npos) return start + at + kId3v2Marker.size() + 1;
    // The search also ends at the first block that holds these two bytes and no "ID3".
    if (last || block.find(kAudioFrameMarker) != std::string::npos) return 0;
  }
}

TagHeader ParseTagHeader(std::string_view fields) {
  // A header cut short by the end of the file reads its missing bytes as zeros, giving a size of 0
  // rather than an error.
  std::string bytes = ZeroPaddedAt(fields, 0, kId3v2HeaderFieldsSize);
  TagHeader header;
  header.version = static_cast<uint8_t>(bytes[0]);
  header.revision = static_cast<uint8_t>(bytes[1]);
  header.flags = static_cast<uint8_t>(bytes[2]);
  std::string_view size_bytes = std::string_view(bytes).substr(3, 4);
  header.size = DecodeSynchsafe(size_bytes);
  header.size_is_synchsafe = IsSynchsafe(size_bytes);
  return header;
}

uint64_t FrameBytesToRead(uint32_t tag_size) { return uint64_t{tag_size} + kFrameHeaderSize; }

bool ParseFrames(uint8_t version, uint32_t tag_size, std::string_view frames,
                 const StoreFrame& store) {
  const bool v22 = version == 2;
  const size_t header_size = v22 ? kV22FrameHeaderSize : kFrameHeaderSize;
  const size_t id_size = v22 ? kV22FrameIdSize : kFrameIdSize;
  // Signed and wide, so that neither a negative version 3 size nor a sum overflows.
  int64_t consumed = 0;
  do {
    std::string header = ZeroPaddedAt(frames, static_cast<uint64_t>(consumed), header_size);
    std::string_view id = std::string_view(header).substr(0, id_size);
    // An all-zero identifier means padding, or reading past the data, because ZeroPaddedAt fills
    // with zeros.
    if (AllZero(id)) break;
    std::string_view size_bytes = std::string_view(header).substr(id_size);
    int64_t size;
    if (v22) {
      size = (int64_t{static_cast<uint8_t>(size_bytes[0])} << 16) |
             (int64_t{static_cast<uint8_t>(size_bytes[1])} << 8) |
             static_cast<uint8_t>(size_bytes[2]);
    } else if (version == 3) {
      // Version 3 sizes are read as signed big-endian, so a first byte of 0x80 or more makes the
      // size negative; version 4 and any other version use synchsafe sizes.
      size = ByteSwapLong(size_bytes);
    } else {
      size = DecodeSynchsafe(size_bytes);
    }
    consumed += static_cast<int64_t>(header_size);
    // The overrun check comes before the sign check. With tag_size 100, consumed 10 and size -5,
    // the sum is 5, which passes, so the function returns false. A frame that runs past the tag
    // just ends the walk.
    if (consumed + size > int64_t{tag_size}) break;
    if (size < 0) return false;
    std::string_view data;
    // The data can be shorter than size when the read stopped early; substr clamps it.
    if (static_cast<uint64_t>(consumed) < frames.size()) {
      data = frames.substr(static_cast<size_t>(consumed), static_cast<size_t>(size));
    }
    consumed += size;
    store(v22 ? MapFrameIdV22(id) : std::string(id), data);
  } while (consumed < int64_t{tag_size});
  return true;
}

// Only the first "(" and the first ")" count. "(17)Live" gives 17 and "Live", "(17)x" gives 17 and
// the table name, and "Rock" gives no number and the whole text as its name.
TconGenre ParseTcon(std::string_view text) {
  TconGenre result;
  size_t open = text.find('(');
  size_t close = text.find(')');
  std::optional<uint8_t> number;
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    number = ParseGenreNumber(text.substr(open + 1, close - open - 1));
  }
  if (!number) {
    result.other_genre_name = std::string(text);
    return result;
  }
  result.genre = number;
  // A single character after the bracket is not taken for a name.
  if (close + 2 < text.size()) {
    result.other_genre_name = std::string(text.substr(close + 1));
  } else {
    result.other_genre_name = std::string(GenreName(*number));
  }
  return result;
}

}  // namespace marlwick
