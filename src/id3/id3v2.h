#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "id3/frame_store.h"
#include "id3/tag_error.h"
#include "platform/env.h"

namespace marlwick {

// The ID3v2 tag of one MP3 file. Setting MP3File reads the tag into the properties and the
// frame lists; the setters and the frame members change only this object until Update writes
// a new version 3 tag into the file.
//
// Until MP3File has been set the object has no frame lists: FrameCount, Frame, AddTag,
// RemoveFrame, RemoveTag, Update and the setters throw TagError 91.
class clsMP3ID3v2 {
 public:
  clsMP3ID3v2();
  explicit clsMP3ID3v2(Env& env);

  const std::string& MP3File() const { return mp3_file_; }
  // Throws TagError when the file cannot be opened or read. The properties and lists are
  // reset first; what was read before a failure stays.
  void SetMP3File(const std::string& path);

  bool HasID3v2Tag() const { return tag_position_ > 0; }
  // The major version byte of the tag as read; 0 without a tag.
  uint8_t TagVersion() const { return version_; }
  uint8_t ID3v2TagVersion() const { return version_; }

  const std::string& Title() const { return Text(TextField::kTitle); }
  void SetTitle(const std::string& value) { SetText(TextField::kTitle, value); }
  const std::string& Artist() const { return Text(TextField::kArtist); }
  void SetArtist(const std::string& value) { SetText(TextField::kArtist, value); }
  const std::string& Album() const { return Text(TextField::kAlbum); }
  void SetAlbum(const std::string& value) { SetText(TextField::kAlbum, value); }
  const std::string& Year() const { return Text(TextField::kYear); }
  void SetYear(const std::string& value) { SetText(TextField::kYear, value); }
  // Every COMM frame's text, joined by NUL CR LF. A comment written by SetComment reads
  // back with "nt" in front: the language field is not told apart from the text.
  const std::string& Comment() const { return Text(TextField::kComment); }
  void SetComment(const std::string& value) { SetText(TextField::kComment, value); }
  const std::string& Track() const { return Text(TextField::kTrack); }
  void SetTrack(const std::string& value) { SetText(TextField::kTrack, value); }
  const std::string& PlayCounter() const { return Text(TextField::kPlayCounter); }
  void SetPlayCounter(const std::string& value) { SetText(TextField::kPlayCounter, value); }
  const std::string& EncodedBy() const { return Text(TextField::kEncodedBy); }
  void SetEncodedBy(const std::string& value) { SetText(TextField::kEncodedBy, value); }
  const std::string& OtherGenreName() const { return Text(TextField::kOtherGenreName); }
  void SetOtherGenreName(const std::string& value);
  const std::string& LinkTo() const { return Text(TextField::kLinkTo); }
  void SetLinkTo(const std::string& value) { SetText(TextField::kLinkTo, value); }
  const std::string& OriginalArtist() const { return Text(TextField::kOriginalArtist); }
  void SetOriginalArtist(const std::string& value) { SetText(TextField::kOriginalArtist, value); }
  const std::string& Composer() const { return Text(TextField::kComposer); }
  void SetComposer(const std::string& value) { SetText(TextField::kComposer, value); }
  const std::string& Copyright() const { return Text(TextField::kCopyright); }
  void SetCopyright(const std::string& value) { SetText(TextField::kCopyright, value); }
  const std::string& AudioURL() const { return Text(TextField::kAudioURL); }
  void SetAudioURL(const std::string& value) { SetText(TextField::kAudioURL, value); }
  const std::string& BuyURL() const { return Text(TextField::kBuyURL); }
  void SetBuyURL(const std::string& value) { SetText(TextField::kBuyURL, value); }
  const std::string& ArtistURL() const { return Text(TextField::kArtistURL); }
  void SetArtistURL(const std::string& value) { SetText(TextField::kArtistURL, value); }
  const std::string& Lyrics() const { return Text(TextField::kLyrics); }
  void SetLyrics(const std::string& value) { SetText(TextField::kLyrics, value); }

  // 255 when the tag names no genre number; 0 before MP3File is set.
  uint8_t Genre() const { return genre_; }
  void SetGenre(uint8_t genre);

  static std::string GenreName(uint8_t genre);

  int32_t FrameCount() const;
  // The identifier at a 1-based position; TagError 9 outside 1 to FrameCount.
  std::string Frame(int32_t position) const;
  // 0 for a frame that is not stored, and before MP3File is set.
  int32_t TagsInFrame(const std::string& frame) const;
  // The data of every frame of an identifier as the file stored it at the last read (encoding
  // byte, terminators and all, where the properties drop every zero byte), in file order;
  // empty when there is none. The setters and the frame members do not change it.
  const std::vector<std::string>& FrameData(const std::string& frame) const;

  void AddTag(const std::string& frame, const std::string& text);
  // TagError 9 when the frame is not stored.
  void RemoveFrame(const std::string& frame);
  // Removes tag `index` (from 1) of a frame and renumbers the others; TagError 9 when that
  // tag is not stored.
  void RemoveTag(const std::string& frame, int32_t index);

  // Writes the frames as a new tag into the file, in place when it fits in the old tag's
  // area, otherwise by rebuilding the file with a larger area. The object is not changed.
  void Update();

 private:
  enum class TextField : size_t {
    kTitle,
    kArtist,
    kAlbum,
    kYear,
    kComment,
    kTrack,
    kPlayCounter,
    kEncodedBy,
    kOtherGenreName,
    kLinkTo,
    kOriginalArtist,
    kComposer,
    kCopyright,
    kAudioURL,
    kBuyURL,
    kArtistURL,
    kLyrics,
    kCount,
  };
  // The frame that holds a text property, and what its tag text puts before the value.
  struct TextFrame {
    TextField field;
    std::string_view id;
    std::string_view prefix;
  };
  static const TextFrame* FrameOf(TextField field);
  static const TextFrame* FrameOf(std::string_view id);

  const std::string& Text(TextField field) const { return texts_[static_cast<size_t>(field)]; }
  std::string& MutableText(TextField field) { return texts_[static_cast<size_t>(field)]; }
  void SetText(TextField field, const std::string& value);
  void ReplaceFrame(const std::string& id, const std::string& text);

  void ReadTag();
  void StoreTag(const std::string& id, std::string text);

  FrameStore& Frames();
  const FrameStore& Frames() const;
  TagError NotStored(const std::string& what) const;

  Env& env_;
  std::string source_;
  std::string mp3_file_;
  // 1-based position of the byte after "ID3"; 0 without a tag.
  uint64_t tag_position_ = 0;
  uint8_t version_ = 0;
  std::array<std::string, static_cast<size_t>(TextField::kCount)> texts_;
  uint8_t genre_ = 0;
  std::optional<FrameStore> frames_;
  std::unordered_map<std::string, std::vector<std::string>> frame_data_;
};

}  // namespace marlwick
