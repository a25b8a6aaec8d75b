#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marlwick {

inline constexpr std::string_view kId3v2Marker = "ID3";
// "ID3", version, revision, flags and the four size bytes.
inline constexpr size_t kId3v2HeaderSize = 10;
inline constexpr size_t kId3v2HeaderFieldsSize = kId3v2HeaderSize - kId3v2Marker.size();
inline constexpr size_t kFrameHeaderSize = 10;
inline constexpr size_t kV22FrameHeaderSize = 6;
inline constexpr size_t kFrameIdSize = 4;
inline constexpr size_t kV22FrameIdSize = 3;
// The frames of the song's title, artist, album and year.
inline constexpr std::string_view kTitleFrame = "TIT2";
inline constexpr std::string_view kArtistFrame = "TPE1";
inline constexpr std::string_view kAlbumFrame = "TALB";
inline constexpr std::string_view kYearFrame = "TYER";

// The largest number that seven bits in each of four bytes can carry.
inline constexpr uint32_t kMaxSynchsafe = (1u << 28) - 1;

// Seven bits from each of the four bytes, most significant first; the top bits are ignored.
uint32_t DecodeSynchsafe(std::string_view four_bytes);
// True when none of the four bytes has its top bit set, as every well-formed tag size has.
bool IsSynchsafe(std::string_view four_bytes);
std::string EncodeSynchsafe(uint32_t value);

// The four bytes read as a big-endian signed number, so a first byte of 80 or above gives a
// negative value.
int32_t ByteSwapLong(std::string_view four_bytes);
// The inverse of ByteSwapLong.
std::string PutBigEndianLong(int32_t value);

// The whole of the properties' text decoding: encoding bytes, terminators and the high bytes
// of UTF-16 text disappear; every other byte stays a character. Readers that need the real
// text decode the stored frame data instead (DecodeFrameText).
std::string StripNulls(std::string_view data);

// The version 3 identifier for a version 2 one; "" for those that have no property here.
std::string MapFrameIdV22(std::string_view id);

}  // namespace marlwick
