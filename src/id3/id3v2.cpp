/*
 * Holds one MP3 file's ID3v2 tag in two views: the texts_ array and genre_ behind the properties,
 * and the FrameStore of frame tags. ReadTag locates the header, then hands each frame from
 * ParseFrames to StoreTag, which fills both views and keeps the raw bytes in frame_data_. Each
 * property setter assigns texts_ and then replaces the matching frame through ReplaceFrame.
 * AddTag, RemoveFrame and RemoveTag change only the frames. FrameOf ties each TextField to its
 * frame identifier and to the prefix that frame's text begins with.
 */
#include "id3/id3v2.h"

#include <algorithm>
#include <array>
#include <utility>

#include "id3/genre_table.h"
#include "id3/id3v2_format.h"
#include "id3/id3v2_parse.h"
#include "id3/tag_file.h"

namespace marlwick {
namespace {

constexpr uint8_t kNoGenre = 255;
constexpr std::string_view kCommentId = "COMM";
constexpr std::string_view kGenreId = "TCON";
// The explicit length of 3 keeps the leading NUL; without it the view would be empty.
constexpr std::string_view kCommentSeparator("\0\r\n", 3);

// For example, genre 17 with the name "Live" gives "(17)Live". With the no-genre value it gives
// "(255)" followed by the name.
std::string TconText(uint8_t genre, const std::string& other_genre_name) {
  return "(" + std::to_string(genre) + ")" + other_genre_name;
}

}  // namespace

const clsMP3ID3v2::TextFrame* clsMP3ID3v2::FrameOf(TextField field) {
  using std::literals::string_view_literals::operator""sv;
  // The comment's prefix is the language field, always "\0nt" from the board's own tagger,
  // and an empty description; the link's and the lyrics' are an empty description.
  static constexpr std::array<TextFrame, 17> kTextFrames = {{
      {TextField::kTitle, kTitleFrame, ""},
      {TextField::kArtist, kArtistFrame, ""},
      {TextField::kAlbum, kAlbumFrame, ""},
      {TextField::kYear, kYearFrame, ""},
      {TextField::kComment, kCommentId, "\0nt\0"sv},
      {TextField::kTrack, "TRCK", ""},
      {TextField::kPlayCounter, "PCNT", ""},
      {TextField::kEncodedBy, "TENC", ""},
      {TextField::kOtherGenreName, kGenreId, ""},
      {TextField::kLinkTo, "WXXX", "\0"sv},
      {TextField::kOriginalArtist, "TOPE", ""},
      {TextField::kComposer, "TCOM", ""},
      {TextField::kCopyright, "TCOP", ""},
      {TextField::kAudioURL, "WOAF", ""},
      {TextField::kBuyURL, "WCOM", ""},
      {TextField::kArtistURL, "WOAR", ""},
      {TextField::kLyrics, "USLT", "\0"sv},
  }};
  // The table is indexed by TextField, so its order must match the enum; these checks stop the
  // build if an entry is missing or out of place.
  static_assert(kTextFrames.size() == static_cast<size_t>(TextField::kCount));
  static_assert([] {
    for (size_t i = 0; i < kTextFrames.size(); ++i) {
      if (static_cast<size_t>(kTextFrames[i].field) != i) return false;
    }
    return true;
  }());
  return &kTextFrames[static_cast<size_t>(field)];
}

// Searches all 17 entries; returns nullptr for an identifier with no property, such as one that
// exists only through AddTag.
const clsMP3ID3v2::TextFrame* clsMP3ID3v2::FrameOf(std::string_view id) {
  for (size_t i = 0; i < static_cast<size_t>(TextField::kCount); ++i) {
    const TextFrame* frame = FrameOf(static_cast<TextField>(i));
    if (frame->id == id) return frame;
  }
  return nullptr;
}

clsMP3ID3v2::clsMP3ID3v2() : clsMP3ID3v2(Env::Default()) {}

clsMP3ID3v2::clsMP3ID3v2(Env& env) : env_(env), source_(TagErrorSource(env, ".cMP3ID3v2")) {}

void clsMP3ID3v2::SetMP3File(const std::string& path) {
  mp3_file_ = path;
  ReadTag();
}

std::string clsMP3ID3v2::GenreName(uint8_t genre) {
  return std::string(marlwick::GenreName(genre));
}

// The property is assigned before ReplaceFrame, which throws through Frames when no file has been
// read, so the value stays set even if that call throws. For example, SetComment("hi") stores the
// tag text "\0nt\0hi" in COMM.
void clsMP3ID3v2::SetText(TextField field, const std::string& value) {
  MutableText(field) = value;
  const TextFrame* frame = FrameOf(field);
  ReplaceFrame(std::string(frame->id), std::string(frame->prefix) + value);
}

// TCON holds the number and the name in one text, so a change to either one rebuilds the whole
// text from genre_ and the other.
void clsMP3ID3v2::SetOtherGenreName(const std::string& value) {
  MutableText(TextField::kOtherGenreName) = value;
  ReplaceFrame(std::string(kGenreId), TconText(genre_, value));
}

void clsMP3ID3v2::SetGenre(uint8_t genre) {
  genre_ = genre;
  ReplaceFrame(std::string(kGenreId), TconText(genre, OtherGenreName()));
}

// The frame moves to the end of the frame order, where Update writes it last.
void clsMP3ID3v2::ReplaceFrame(const std::string& id, const std::string& text) {
  if (frames_) frames_->RemoveFrame(id);
  AddTag(id, text);
}

const FrameStore& clsMP3ID3v2::Frames() const {
  // frames_ is empty only until the first SetMP3File; ReadTag emplaces it before opening the file,
  // so it exists even after a failed read.
  if (!frames_) {
    throw TagError(kNoTagLoaded, "Object variable or With block variable not set", source_);
  }
  return *frames_;
}

FrameStore& clsMP3ID3v2::Frames() { return const_cast<FrameStore&>(std::as_const(*this).Frames()); }

TagError clsMP3ID3v2::NotStored(const std::string& what) const {
  return TagError(kNotStored, "Subscript out of range: " + what, source_);
}

int32_t clsMP3ID3v2::FrameCount() const { return Frames().FrameCount(); }

std::string clsMP3ID3v2::Frame(int32_t position) const {
  std::optional<std::string> id = Frames().Frame(position);
  if (!id) throw NotStored("frame number " + std::to_string(position));
  return *id;
}

int32_t clsMP3ID3v2::TagsInFrame(const std::string& frame) const {
  return frames_ ? frames_->TagsInFrame(frame) : 0;
}

const std::vector<std::string>& clsMP3ID3v2::FrameData(const std::string& frame) const {
  static const std::vector<std::string> kNone;
  auto found = frame_data_.find(frame);
  return found == frame_data_.end() ? kNone : found->second;
}

void clsMP3ID3v2::AddTag(const std::string& frame, const std::string& text) {
  Frames().AddTag(frame, text);
}

void clsMP3ID3v2::RemoveFrame(const std::string& frame) {
  if (!Frames().RemoveFrame(frame)) throw NotStored("frame " + frame);
}

void clsMP3ID3v2::RemoveTag(const std::string& frame, int32_t index) {
  if (!Frames().RemoveTag(frame, index)) {
    throw NotStored("tag " + std::to_string(index) + " of frame " + frame);
  }
}

// A fresh FrameStore and cleared properties come first, so a later throw leaves only the frames
// read up to that point.
void clsMP3ID3v2::ReadTag() {
  frames_.emplace();
  frame_data_.clear();
  tag_position_ = 0;
  version_ = 0;
  std::fill(texts_.begin(), texts_.end(), std::string());
  genre_ = kNoGenre;

  TagFile file(env_, mp3_file_, Access::kRead, source_);
  uint64_t length = file.Size();
  auto read = [&file](uint64_t offset, size_t n) { return file.ReadAt(offset, n); };
  // For a tag at the start of the file, "ID3" occupies offsets 0 to 2, so position is 4 and
  // position - 1 = 3 is the version byte where the seven header fields begin.
  uint64_t position = FindTagHeader(length, read);
  if (position == 0) return;
  tag_position_ = position;
  TagHeader header = ParseTagHeader(file.ReadAt(position - 1, kId3v2HeaderFieldsSize));
  version_ = header.version;
  if (!header.HasReadableFrames()) return;

  // A tag size that claims more than the file holds costs no more than the file's length.
  uint64_t frames_start = position - 1 + kId3v2HeaderFieldsSize;
  // With that example, frames_start is 3 + 7 = 10. available falls to 0 when the header reaches
  // the end of the file.
  uint64_t available = length > frames_start ? length - frames_start : 0;
  std::string frames = file.ReadAt(
      frames_start, static_cast<size_t>(std::min(FrameBytesToRead(header.size), available)));
  bool complete =
      ParseFrames(version_, header.size, frames, [this](std::string id, std::string_view data) {
        // Version 2 identifiers arrive already mapped, and "" for those without a mapping, so they
        // are stored under those keys.
        frame_data_[id].emplace_back(data);
        StoreTag(id, StripNulls(data));
      });
  // ParseFrames returns false only for a negative frame size; the frames stored before that one
  // stay.
  if (!complete) {
    throw TagError(
        kInvalidArgument,
        "Invalid procedure call or argument: a frame of " + mp3_file_ + " claims a negative size",
        source_);
  }
}

void clsMP3ID3v2::StoreTag(const std::string& id, std::string text) {
  // Two COMM frames "a" and "b" give "a\0\r\nb". For other frames with a property, the last frame
  // read wins. Every frame, with or without a property, also becomes a tag in frames_.
  if (id == kCommentId) {
    std::string& comment = MutableText(TextField::kComment);
    if (!comment.empty()) comment += kCommentSeparator;
    comment += text;
  } else if (id == kGenreId) {
    TconGenre tcon = ParseTcon(text);
    // A TCON without a usable number leaves genre_ as it was, 255 unless an earlier TCON set it.
    if (tcon.genre) genre_ = *tcon.genre;
    MutableText(TextField::kOtherGenreName) = std::move(tcon.other_genre_name);
  } else if (const TextFrame* frame = FrameOf(id)) {
    MutableText(frame->field) = text;
  }
  frames_->AddTag(id, std::move(text));
}

}  // namespace marlwick
