#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marlwick {

// Reads up to n bytes at a 0-based offset; fewer at the end of the data.
using ReadBytes = std::function<std::string(uint64_t offset, size_t n)>;

inline constexpr size_t kSearchBlockSize = 4096;

// The 1-based position of the byte after the first "ID3" in data of `length` bytes, or 0.
// The data is searched in overlapping blocks, and the search gives up after the first block
// that holds the audio-frame marker FF FB without holding "ID3".
uint64_t FindTagHeader(uint64_t length, const ReadBytes& read);

// The seven bytes that follow "ID3".
struct TagHeader {
  uint8_t version = 0;
  uint8_t revision = 0;
  uint8_t flags = 0;
  // The length of the tag area after its 10-byte header.
  uint32_t size = 0;
  bool size_is_synchsafe = true;

  bool HasReadableFrames() const { return version >= 2 && version <= 4; }
  // What a real tag's header looks like; "ID3" met by chance in audio data rarely does.
  bool IsWellFormed() const { return HasReadableFrames() && size_is_synchsafe; }
};

// Bytes missing at the end of `fields` read as zero.
TagHeader ParseTagHeader(std::string_view fields);

// How many bytes after the tag header ParseFrames may look at for a tag of `tag_size`: a
// frame header may start just inside the area and end outside it.
uint64_t FrameBytesToRead(uint32_t tag_size);

using StoreFrame = std::function<void(std::string id, std::string_view data)>;

// Hands every frame of the tag area `frames` to `store`, in file order, as its identifier
// (version 2 identifiers mapped) and its data as stored; data that the end of `frames` cuts
// short is handed as far as it goes. Stops quietly at padding, at a frame that does not fit
// the tag size and at the end of the area. Returns false when a frame claims a negative size,
// after storing the frames before it.
bool ParseFrames(uint8_t version, uint32_t tag_size, std::string_view frames,
                 const StoreFrame& store);

// What a TCON text says: the genre number in brackets, when there is a valid one, and the
// genre's own name (the text after the brackets, or the table's name for the number).
struct TconGenre {
  std::optional<uint8_t> genre;
  std::string other_genre_name;
};
TconGenre ParseTcon(std::string_view text);

}  // namespace marlwick
