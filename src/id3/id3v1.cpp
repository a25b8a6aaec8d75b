/*
 * Keeps one MP3 file's ID3v1 fields in memory. SetMP3File reads the file's last 128 bytes through
 * TagFile and ParseId3v1Tag into fields_. The header's setters change only fields_. Update renders
 * fields_ with RenderId3v1Tag and writes the result back, either over the existing tag or after
 * the last byte.
 */
#include "id3/id3v1.h"

#include <utility>

#include "id3/genre_table.h"
#include "id3/tag_file.h"

namespace marlwick {
namespace {

constexpr uint8_t kNoGenre = 255;

}  // namespace

clsMP3ID3v1::clsMP3ID3v1() : clsMP3ID3v1(Env::Default()) {}

clsMP3ID3v1::clsMP3ID3v1(Env& env) : env_(env), source_(TagErrorSource(env, ".cMP3ID3v1")) {}

void clsMP3ID3v1::SetMP3File(const std::string& path) {
  mp3_file_ = path;
  ReadTag();
}

std::string clsMP3ID3v1::GenreName(uint8_t genre) {
  return std::string(marlwick::GenreName(genre));
}

void clsMP3ID3v1::ReadTag() {
  // Everything is reset before the file is opened, so a failed open or a file without a tag leaves
  // nothing from the previous file.
  has_tag_ = false;
  tag_data_.clear();
  fields_ = Id3v1Fields();
  fields_.genre = kNoGenre;

  TagFile file(env_, mp3_file_, Access::kRead, source_);
  uint64_t size = file.Size();
  // A file no longer than a tag is treated as having none; a 128-byte file would otherwise be read
  // as a tag starting at offset 0.
  if (size <= kId3v1TagSize) return;
  std::string data = file.ReadAt(size - kId3v1TagSize, kId3v1TagSize);
  if (std::optional<Id3v1Fields> tag = ParseId3v1Tag(data)) {
    has_tag_ = true;
    fields_ = *tag;
    tag_data_ = std::move(data);
  }
}

void clsMP3ID3v1::Update() {
  TagFile file(env_, mp3_file_, Access::kReadWrite, source_);
  uint64_t size = file.Size();
  if (size == 0) {
    file.Close();
    throw TagError(kNotAnMp3File, mp3_file_ + " is not a valid MP3 file.", source_);
  }
  if (size <= kId3v1TagSize) return;

  std::string tag = RenderId3v1Tag(fields_);
  uint64_t tag_start = size - kId3v1TagSize;
  // When the last 128 bytes start with "TAG", only the 125 bytes after the marker are rewritten;
  // otherwise the whole tag goes after the last byte, growing the file by 128.
  if (file.ReadAt(tag_start, kId3v1Marker.size()) == kId3v1Marker) {
    file.WriteAt(tag_start + kId3v1Marker.size(),
                 std::string_view(tag).substr(kId3v1Marker.size()));
  } else {
    file.WriteAt(size, tag);
  }
  file.Close();
}

}  // namespace marlwick
