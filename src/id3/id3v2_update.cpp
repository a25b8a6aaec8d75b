#include "id3/id3v2.h"
#include "id3/id3v2_format.h"
#include "id3/id3v2_image.h"
#include "id3/id3v2_parse.h"
#include "id3/tag_area_rebuild.h"
#include "id3/tag_file.h"

namespace marlwick {

void clsMP3ID3v2::Update() {
  std::string image;
  std::string problem;
  if (!BuildTagImage(Frames(), &image, &problem)) {
    throw TagError(kInvalidArgument, problem, source_);
  }

  TagFile file(env_, mp3_file_, Access::kReadWrite, source_);
  uint64_t length = file.Size();
  if (length == 0) {
    file.Close();
    throw TagError(kNotAnMp3File, mp3_file_ + " is not a valid MP3 file.", source_);
  }

  uint64_t area_start = 0;
  uint64_t old_area_size = 0;
  auto read = [&file](uint64_t offset, size_t n) { return file.ReadAt(offset, n); };
  if (uint64_t position = FindTagHeader(length, read); position > 0) {
    TagHeader header = ParseTagHeader(file.ReadAt(position - 1, kId3v2HeaderFieldsSize));
    // "ID3" met by chance in audio data is no tag: overwriting what follows it would damage
    // the audio, so the new tag goes in front of everything instead.
    if (header.IsWellFormed()) {
      area_start = position - 1 - kId3v2Marker.size();
      old_area_size = uint64_t{header.size} + kId3v2HeaderSize;
    }
  }

  // The old area's remaining bytes stay as they are; the image's four zero bytes end it.
  if (image.size() < old_area_size) {
    SetTagSize(image, static_cast<uint32_t>(old_area_size - kId3v2HeaderSize));
    file.WriteAt(area_start, image);
    file.Close();
    return;
  }

  uint64_t area_size = TagAreaSize(image.size());
  SetTagSize(image, static_cast<uint32_t>(area_size - kId3v2HeaderSize));
  image.resize(area_size, '\0');
  RebuildWithTagArea(env_, file, mp3_file_, area_start, old_area_size, image, source_);
}

}  // namespace marlwick
