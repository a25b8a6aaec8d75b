/*
 * Builds the bytes of a version 3 tag from a FrameStore and sizes the area that holds it.
 * BuildTagImage writes the header with a zero size field, one frame per tag and an end mark of
 * four zero bytes. SetTagSize fills in the size afterwards, and TagAreaSize rounds an image length
 * up to whole steps.
 */
#include "id3/id3v2_image.h"

#include "id3/id3v2_format.h"

namespace marlwick {
namespace {

// Version 3, revision 0, no flags and a zero size. The explicit length keeps the embedded NULs.
constexpr std::string_view kVersion3Header("ID3\x03\x00\x00\x00\x00\x00\x00", kId3v2HeaderSize);
constexpr size_t kSizeFieldOffset = 6;
constexpr size_t kEndMarkSize = 4;
// The largest area whose size field still fits seven bits in each of four bytes.
constexpr uint64_t kMaxTagArea =
    (uint64_t{kMaxSynchsafe} + kId3v2HeaderSize) / kTagAreaStep * kTagAreaStep;

}  // namespace

uint64_t TagAreaSize(uint64_t image_length) {
  // For example, 2047 becomes 2048, and 2048 becomes 4096, since an exact multiple still moves up
  // a step.
  return (image_length / kTagAreaStep + 1) * kTagAreaStep;
}

bool BuildTagImage(const FrameStore& frames, std::string* image, std::string* problem) {
  image->assign(kVersion3Header);
  for (const std::string& id : frames.FrameIds()) {
    if (id.find(kId3v2Marker) != std::string::npos) continue;
    const std::vector<std::string>& tags = frames.Tags(id);
    if (tags.empty()) continue;
    if (id.size() < kFrameIdSize) {
      *problem = "Invalid procedure call or argument: frame identifier \"" + id +
                 "\" is shorter than four characters";
      return false;
    }
    for (const std::string& text : tags) {
      // The data is the encoding byte plus the text. The check adds the frame header and the end
      // mark, so the finished image stays below kMaxTagArea.
      uint64_t data_size = 1 + uint64_t{text.size()};
      if (image->size() + kFrameHeaderSize + data_size + kEndMarkSize >= kMaxTagArea) {
        *problem = "Invalid procedure call or argument: the tag is too large";
        return false;
      }
      // An identifier longer than four characters is cut to its first four.
      image->append(id, 0, kFrameIdSize);
      image->append(PutBigEndianLong(static_cast<int32_t>(data_size)));
      image->append(2, '\0');  // flags
      image->append(1, '\0');  // encoding byte
      image->append(text);
    }
  }
  image->append(kEndMarkSize, '\0');
  return true;
}

void SetTagSize(std::string& image, uint32_t size) {
  image.replace(kSizeFieldOffset, 4, EncodeSynchsafe(size));
}

}  // namespace marlwick
