/*
 * Byte-level encodings shared by the ID3v2 reader and writer: synchsafe sizes, signed big-endian
 * sizes, NUL stripping and the version 2 to version 3 identifier map. None of the functions keeps
 * state.
 */
#include "id3/id3v2_format.h"

#include <array>
#include <utility>

namespace marlwick {
namespace {

uint32_t ByteAt(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

}  // namespace

uint32_t DecodeSynchsafe(std::string_view four_bytes) {
  uint32_t value = 0;
  // For example, bytes 00 00 02 01 give 2 * 128 + 1 = 257; a byte of 0x81 counts the same as 0x01.
  for (size_t i = 0; i < 4; ++i) value = (value << 7) | (ByteAt(four_bytes, i) & 0x7F);
  return value;
}

bool IsSynchsafe(std::string_view four_bytes) {
  for (size_t i = 0; i < 4; ++i) {
    if (ByteAt(four_bytes, i) & 0x80) return false;
  }
  return true;
}

std::string EncodeSynchsafe(uint32_t value) {
  std::string bytes(4, '\0');
  // Bits above the lowest 28 are dropped; kMaxSynchsafe encodes as 7F 7F 7F 7F.
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (7 * (3 - i))) & 0x7F);
  return bytes;
}

int32_t ByteSwapLong(std::string_view four_bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | ByteAt(four_bytes, i);
  // For example, FF FF FF FE gives -2, and 00 00 01 00 gives 256.
  return static_cast<int32_t>(value);
}

std::string PutBigEndianLong(int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  std::string bytes(4, '\0');
  for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * (3 - i))) & 0xFF);
  return bytes;
}

std::string StripNulls(std::string_view data) {
  std::string text;
  text.reserve(data.size());
  for (char c : data) {
    if (c != '\0') text += c;
  }
  return text;
}

std::string MapFrameIdV22(std::string_view id) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kMap = {{
      {"TP1", kArtistFrame},
      {"TT2", kTitleFrame},
      {"TAL", kAlbumFrame},
      {"COM", "COMM"},
      {"TRK", "TRCK"},
      {"TEN", "TENC"},
      {"TYE", kYearFrame},
      {"TCO", "TCON"},
  }};
  // Only these eight version 2 identifiers reach a property; every other one maps to "".
  for (const auto& [old_id, new_id] : kMap) {
    if (id == old_id) return std::string(new_id);
  }
  return std::string();
}

}  // namespace marlwick
