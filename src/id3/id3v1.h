#pragma once

#include <cstdint>
#include <string>

#include "id3/id3v1_format.h"
#include "id3/tag_error.h"
#include "platform/env.h"

namespace marlwick {

// The ID3v1 tag at the end of one MP3 file. Setting MP3File reads the tag; the setters of the
// fields change only this object until Update writes them.
class clsMP3ID3v1 {
 public:
  clsMP3ID3v1();
  explicit clsMP3ID3v1(Env& env);

  const std::string& MP3File() const { return mp3_file_; }
  // Throws TagError when the file cannot be opened or read; the fields are reset either way.
  void SetMP3File(const std::string& path);

  bool HasID3v1Tag() const { return has_tag_; }
  // The tag's 128 bytes as the file stores them, for readers that decode the texts
  // themselves; empty without a tag.
  const std::string& TagData() const { return tag_data_; }

  const std::string& Title() const { return fields_.title; }
  void SetTitle(const std::string& title) { fields_.title = title; }
  const std::string& Artist() const { return fields_.artist; }
  void SetArtist(const std::string& artist) { fields_.artist = artist; }
  const std::string& Album() const { return fields_.album; }
  void SetAlbum(const std::string& album) { fields_.album = album; }
  const std::string& Year() const { return fields_.year; }
  void SetYear(const std::string& year) { fields_.year = year; }
  const std::string& Comment() const { return fields_.comment; }
  void SetComment(const std::string& comment) { fields_.comment = comment; }
  uint8_t Track() const { return fields_.track; }
  void SetTrack(uint8_t track) { fields_.track = track; }
  uint8_t Genre() const { return fields_.genre; }
  void SetGenre(uint8_t genre) { fields_.genre = genre; }

  static std::string GenreName(uint8_t genre);

  // Writes the fields into the file's tag, appending one when it has none. A file of 1 to 128
  // bytes is left alone; an empty one is refused.
  void Update();

 private:
  void ReadTag();

  Env& env_;
  std::string source_;
  std::string mp3_file_;
  bool has_tag_ = false;
  std::string tag_data_;
  Id3v1Fields fields_;
};

}  // namespace marlwick
