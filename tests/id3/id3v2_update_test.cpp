/*
 * Tests how clsMP3ID3v2::Update writes edited frames back to the file: where the new tag goes, how
 * large its area is, when it overwrites the old tag in place and when the file is rebuilt, and
 * what each setter stores. Each test loads SONG.MP3 from fixture bytes and edits through the
 * setters, AddTag or RemoveTag. It then calls Update and compares the file's bytes with ones built
 * by hand, or rereads them with a fresh object. Failure tests inject faults through BoardEnv,
 * whose temporary folder is a subfolder the test can check for leftovers, and expect the original
 * bytes to survive.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "id3/id3v2.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"
#include "tag_bytes.h"

namespace marlwick {
namespace {

using namespace std::string_literals;
using id3_test::Audio;
using id3_test::Bytes;
using id3_test::Latin1;
using id3_test::Synchsafe;
using id3_test::Tag;
using id3_test::V2Frame;
using id3_test::V3Frame;
using testing_support::Exists;
using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The frame as Update writes it: identifier, big-endian size, flags, encoding byte, text.
std::string Written(std::string_view id, std::string_view text) {
  return V3Frame(id, Latin1(text));
}

// Expected start of a written file: a version 3 header with a synchsafe size, the frames, then the
// four zero bytes that every image compared here ends with. The size passed is the area length
// minus the 10 header bytes, for example 2038 for a 2048-byte area.
std::string Image(uint32_t size, const std::string& frames) {
  return "ID3" + Bytes({3, 0, 0}) + Synchsafe(size) + frames + Bytes({0, 0, 0, 0});
}

// A board's layer whose temporary files go to a folder the test can look into.
class BoardEnv : public FaultEnv {
 public:
  // Sends temporary files to the folder under test so leftovers can be seen. The executable name
  // here is lower case, matching the "marlwick.cMP3ID3v2" source that the update tests expect.
  explicit BoardEnv(std::string temp) : FaultEnv(Env::Default()), temp_(std::move(temp)) {
    SetExecutablePath("/usr/local/bin/marlwick");
  }
  std::string TempDirectory() override { return temp_; }

 private:
  std::string temp_;
};

class Id3v2UpdateTest : public ::testing::Test {
 protected:
  // The tmp folder must exist before any Update, since BoardEnv sends temporary files there; dir_
  // is already built when this body runs.
  Id3v2UpdateTest() { std::filesystem::create_directory(dir_.Sub("tmp")); }

  void Load(const std::string& bytes) {
    WriteBytes(path_, bytes);
    tag_.SetMP3File(path_);
  }
  std::string FileBytes() const { return ReadBytes(path_); }
  bool TempFolderEmpty() const { return std::filesystem::is_empty(dir_.Sub("tmp")); }

  // The frames that the file's tag holds now, as a fresh object reads them.
  clsMP3ID3v2 Reread() {
    clsMP3ID3v2 back(env_);
    back.SetMP3File(path_);
    return back;
  }

  // env_ and path_ take subpaths of dir_, and tag_ takes env_, so this declaration order is the
  // order they need.
  TempDir dir_;
  BoardEnv env_{dir_.Sub("tmp")};
  std::string path_ = dir_.Sub("SONG.MP3");
  clsMP3ID3v2 tag_{env_};
};

TEST_F(Id3v2UpdateTest, NewTagGoesInFrontInA2048ByteArea) {
  std::string audio = Audio(5000);
  Load(audio);
  tag_.SetTitle("Song");
  tag_.Update();

  // The header and the 15-byte TIT2 frame take 25 bytes, zero padding fills the rest of a
  // 2048-byte area, and the audio follows unchanged.
  std::string expected = Bytes({0x49, 0x44, 0x33, 0x03, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x76}) +
                         Bytes({0x54, 0x49, 0x54, 0x32, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
                                0x53, 0x6F, 0x6E, 0x67}) +
                         std::string(2048 - 25, '\0') + audio;
  EXPECT_EQ(FileBytes(), expected);
  // A successful update leaves no temporary file behind.
  EXPECT_TRUE(TempFolderEmpty());
  // The object still describes the file as it was read.
  EXPECT_FALSE(tag_.HasID3v2Tag());
  EXPECT_EQ(Reread().Title(), "Song");
}

TEST_F(Id3v2UpdateTest, AnImageOfExactly2048BytesGetsA4096ByteArea) {
  Load(Audio(100));
  // A 2023-character title gives a 2034-byte frame; with the 10-byte header and 4 trailing zeros
  // the image is exactly 2048 bytes. The test expects that not to fit a 2048-byte area, so the
  // area becomes 4096 with size field 4086.
  tag_.SetTitle(std::string(2023, 't'));
  tag_.Update();
  std::string file = FileBytes();
  ASSERT_EQ(file.size(), 4096u + 100);
  EXPECT_EQ(file.substr(6, 4), Synchsafe(4086));
  EXPECT_EQ(file.substr(4096), Audio(100));
}

TEST_F(Id3v2UpdateTest, ASmallerImageIsWrittenInPlaceOverTheOldOne) {
  // Old tag: 10 header + 4011 frame + 75 padding = 4096 bytes. The 2975-character title makes a
  // 3000-byte image, smaller than that area.
  std::string old_tag = Tag(3, {V3Frame("TIT2", Latin1(std::string(4000, 'o')))}, 75);
  ASSERT_EQ(old_tag.size(), 4096u);
  std::string audio = Audio(3000);
  Load(old_tag + audio);
  tag_.SetTitle(std::string(2975, 'n'));
  tag_.Update();

  std::string file = FileBytes();
  ASSERT_EQ(file.size(), old_tag.size() + audio.size());
  EXPECT_EQ(file.substr(0, 3000), Image(4086, Written("TIT2", std::string(2975, 'n'))));
  // Only the image's own bytes are written: the last 1096 bytes of the old tag stay as they were,
  // and the size field keeps the old area's 4086 so a reader still skips to the audio.
  EXPECT_EQ(file.substr(3000, 1096), old_tag.substr(3000));
  EXPECT_EQ(file.substr(4096), audio);
  EXPECT_EQ(Reread().Title(), std::string(2975, 'n'));
}

TEST_F(Id3v2UpdateTest, ALargerImageGrowsTheAreaAndZeroesItsRest) {
  struct Case {
    const char* name;
    size_t old_padding;
    size_t title;
    uint64_t area;
  };
  // Old tag: header 10 + frame 14 (TPE1 "old") + padding.
  for (const Case& c : {Case{"image as long as the old area", 2048 - 24, 2048 - 25, 4096},
                        Case{"2048-byte area, 2500-byte image", 2048 - 24, 2475, 4096}}) {
    // The first case's image is 2048 bytes, exactly the old area, and still grows it to 4096, as
    // the 2500-byte image does; every byte between the image and the audio must then be zero.
    std::string old_tag = Tag(3, {V3Frame("TPE1", Latin1("old"))}, c.old_padding);
    std::string audio = Audio(3000);
    Load(old_tag + audio);
    tag_.RemoveFrame("TPE1");
    tag_.SetTitle(std::string(c.title, 'n'));
    tag_.Update();

    std::string image =
        Image(static_cast<uint32_t>(c.area - 10), Written("TIT2", std::string(c.title, 'n')));
    std::string file = FileBytes();
    ASSERT_EQ(file.size(), c.area + audio.size()) << c.name;
    EXPECT_EQ(file.substr(0, image.size()), image) << c.name;
    EXPECT_EQ(file.substr(image.size(), c.area - image.size()),
              std::string(c.area - image.size(), '\0'))
        << c.name;
    EXPECT_EQ(file.substr(c.area), audio) << c.name;
  }
}

TEST_F(Id3v2UpdateTest, BytesInFrontOfALaterTagAreNeverTouched) {
  std::string prefix = "RIFF" + std::string(96, 'r');
  std::string old_tag = Tag(3, {V3Frame("TIT2", Latin1("old"))}, 2048 - 24);
  std::string audio = Audio(3000);
  struct Case {
    const char* name;
    size_t title;
    uint64_t area;
  };
  // The 100-byte prefix puts the old 2048-byte tag at offset 100. A 100-character title makes a
  // 125-byte image, written in place; a 3000-character title makes 3025 bytes and grows the area
  // to 4096. In both cases the prefix must come through unchanged.
  for (const Case& c : {Case{"in place", 100, 2048}, Case{"grown", 3000, 4096}}) {
    Load(prefix + old_tag + audio);
    tag_.SetTitle(std::string(c.title, 'n'));
    tag_.Update();

    std::string file = FileBytes();
    ASSERT_EQ(file.size(), prefix.size() + c.area + audio.size()) << c.name;
    EXPECT_EQ(file.substr(0, prefix.size()), prefix) << c.name;
    EXPECT_EQ(file.substr(prefix.size() + c.area), audio) << c.name;
    EXPECT_EQ(Reread().Title(), std::string(c.title, 'n')) << c.name;
  }
}

TEST_F(Id3v2UpdateTest, IdThreeMetByChanceInTheAudioIsNoTag) {
  std::string audio = Audio(3000);
  audio.replace(1000, 10, "ID3AAAAAAA");
  Load(audio);
  // The reader takes the ID3 bytes inside the audio for a tag, but Update must not: it puts a new
  // 2048-byte area in front and keeps all 3000 audio bytes, the chance marker included.
  ASSERT_TRUE(tag_.HasID3v2Tag());
  tag_.SetTitle("Song");
  tag_.Update();
  std::string file = FileBytes();
  ASSERT_EQ(file.size(), 2048u + audio.size());
  EXPECT_EQ(file.substr(2048), audio);
  EXPECT_EQ(Reread().Title(), "Song");
}

// What each setter stores, read from the frames that Update writes.
TEST_F(Id3v2UpdateTest, SettersWriteTheirFrames) {
  using Setter = void (clsMP3ID3v2::*)(const std::string&);
  struct Case {
    Setter setter;
    std::string value;
    std::string frame;
  };
  for (const Case& c : {
           // An empty title still writes its encoding byte, and SetOtherGenreName prefixes (255).
           // SetLinkTo and SetLyrics put two zero bytes before the text, and SetComment puts
           // further bytes there as well.
           Case{&clsMP3ID3v2::SetTitle, "", V3Frame("TIT2", Bytes({0}))},
           Case{&clsMP3ID3v2::SetComment, "hi",
                V3Frame("COMM", Bytes({0, 0, 0x6E, 0x74, 0, 0x68, 0x69}))},
           Case{&clsMP3ID3v2::SetLinkTo, "http://x", V3Frame("WXXX", "\0\0http://x"s)},
           Case{&clsMP3ID3v2::SetLyrics, "la", V3Frame("USLT", "\0\0la"s)},
           Case{&clsMP3ID3v2::SetBuyURL, "http://b", Written("WCOM", "http://b")},
           Case{&clsMP3ID3v2::SetPlayCounter, "12", Written("PCNT", "12")},
           Case{&clsMP3ID3v2::SetOtherGenreName, "Rock", Written("TCON", "(255)Rock")},
       }) {
    // Each case reloads a tagless file, so the written frame is the only one, right after the
    // 10-byte header and followed by the image's four zero bytes.
    Load(Audio(100));
    (tag_.*c.setter)(c.value);
    tag_.Update();
    EXPECT_EQ(FileBytes().substr(10, c.frame.size() + 4), c.frame + Bytes({0, 0, 0, 0})) << c.value;
  }
  EXPECT_EQ(Reread().Comment(), "");  // the last file has no COMM
  Load(Audio(100));
  tag_.SetComment("hi");
  tag_.Update();
  // Comment drops the zero bytes of the written COMM data, so the bytes in front of the text read
  // back as nt before hi.
  EXPECT_EQ(Reread().Comment(), "nthi");
}

TEST_F(Id3v2UpdateTest, GenreAndItsNameShareTheTconFrame) {
  Load(Tag(3, {V3Frame("TCON", Latin1("Rock"))}) + Audio(100));
  ASSERT_EQ(tag_.OtherGenreName(), "Rock");
  // SetGenre keeps the existing name: TCON Rock becomes (17)Rock, a 19-byte frame. The old tag is
  // 25 bytes with no padding, so the 33-byte image moves into a new 2048-byte area of size 2038.
  tag_.SetGenre(17);
  tag_.Update();
  EXPECT_EQ(FileBytes().substr(0, 10 + 19 + 4), Image(2038, Written("TCON", "(17)Rock")));
  clsMP3ID3v2 back = Reread();
  EXPECT_EQ(back.Genre(), 17);
  EXPECT_EQ(back.OtherGenreName(), "Rock");
}

TEST_F(Id3v2UpdateTest, FramesAreWrittenInListOrder) {
  Load(Tag(3, {V3Frame("TIT2", Latin1("t")), V3Frame("COMM", Latin1("1")),
               V3Frame("TPE1", Latin1("p")), V3Frame("COMM", Latin1("2"))}) +
       Audio(100));
  tag_.SetTitle("T");
  tag_.SetComment("c");
  tag_.AddTag("TXXX", "a");
  tag_.AddTag("TXXX", "b");
  tag_.AddTag("XID3", "skipped");
  tag_.Update();
  // Untouched TPE1 comes first, then the set TIT2, one COMM in place of the two, then the added
  // TXXX tags in call order; XID3 is added but not written. Each one-character frame is 12 bytes,
  // and the COMM with its prefix is 16.
  EXPECT_EQ(
      FileBytes().substr(0, 10 + 12 + 12 + 16 + 12 + 12 + 4),
      Image(2038, Written("TPE1", "p") + Written("TIT2", "T") + V3Frame("COMM", "\0\0nt\0c"s) +
                      Written("TXXX", "a") + Written("TXXX", "b")));
  // SetComment replaced both COMM tags in the list itself, not only in the written bytes.
  EXPECT_EQ(tag_.TagsInFrame("COMM"), 1);
}

TEST_F(Id3v2UpdateTest, RemovedTagsAreNotWritten) {
  Load(Tag(3, {V3Frame("TIT2", Latin1("t")), V3Frame("COMM", Latin1("1")),
               V3Frame("COMM", Latin1("2")), V3Frame("COMM", Latin1("3"))}) +
       Audio(100));
  // Tag numbers count from 1 within an id: this removes the first COMM, and removing the only TIT2
  // drops that id, leaving one id with two tags. The new 38-byte image is smaller than the old
  // 58-byte tag.
  tag_.RemoveTag("COMM", 1);
  tag_.RemoveTag("TIT2", 1);
  EXPECT_EQ(tag_.FrameCount(), 1);
  EXPECT_EQ(tag_.TagsInFrame("COMM"), 2);
  tag_.Update();
  // Smaller than the old tag of four frames, so written in place with its size.
  EXPECT_EQ(FileBytes().substr(0, 10 + 12 + 12 + 4),
            Image(48, Written("COMM", "2") + Written("COMM", "3")));
}

TEST_F(Id3v2UpdateTest, LookupsOfWhatIsNotStoredFail) {
  Load(Tag(3, {V3Frame("TIT2", Latin1("t"))}) + Audio(100));
  // Removing an absent id, a tag number past the count, or a tag of an absent id each throws 9 and
  // leaves the list as it was.
  for (auto call : std::vector<std::function<void()>>{[&] { tag_.RemoveFrame("TPE1"); },
                                                      [&] { tag_.RemoveTag("TIT2", 2); },
                                                      [&] { tag_.RemoveTag("TPE1", 1); }}) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const TagError& e) {
      EXPECT_EQ(e.Number(), 9);
      EXPECT_EQ(e.Source(), "marlwick.cMP3ID3v2");
    }
  }
  EXPECT_EQ(tag_.FrameCount(), 1);
  tag_.SetArtist("a");  // the frame it replaces is absent: no error
  EXPECT_EQ(tag_.TagsInFrame("TPE1"), 1);
}

TEST_F(Id3v2UpdateTest, SeventyThousandCharacters) {
  Load(Audio(100));
  tag_.SetLyrics(std::string(69999, 'l'));
  tag_.Update();
  // Bytes 14 to 17 are the USLT frame's size: two zero bytes plus 69,999 characters give 70,001,
  // which is 0x00011171 written as plain big-endian, not synchsafe.
  EXPECT_EQ(FileBytes().substr(14, 4), Bytes({0x00, 0x01, 0x11, 0x71}));
  EXPECT_EQ(Reread().Lyrics(), std::string(69999, 'l'));
}

TEST_F(Id3v2UpdateTest, RefusedUpdatesLeaveTheFileAsItWas) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t number;
  };
  // A tag holding a version 2 frame with no identifier mapping is refused, and so is an empty
  // file; either way the bytes and the temporary folder stay untouched.
  for (const Case& c : {
           Case{"unknown version 2 frame", Tag(2, {V2Frame("TP2", Latin1("y"))}) + Audio(100), 5},
           Case{"empty file", "", -2147217407},
       }) {
    Load(c.bytes);
    tag_.SetTitle("t");
    try {
      tag_.Update();
      ADD_FAILURE() << c.name;
    } catch (const TagError& e) {
      EXPECT_EQ(e.Number(), c.number) << c.name;
      EXPECT_EQ(e.Source(), "marlwick.cMP3ID3v2") << c.name;
    }
    EXPECT_EQ(FileBytes(), c.bytes) << c.name;
    EXPECT_TRUE(TempFolderEmpty()) << c.name;
  }
}

TEST_F(Id3v2UpdateTest, FailuresOfTheRebuildKeepTheOldFileAndNoTemporaryOne) {
  std::string original = Tag(3, {V3Frame("TIT2", Latin1("t"))}) + Audio(3000);
  struct Case {
    const char* name;
    Op op;
    std::string path_part;
  };
  // Each case denies one step. The 3000-character title makes a 3025-byte image that outgrows the
  // old 22-byte tag, so Update cannot write in place and must rebuild the file. kWrite is limited
  // to paths in tmp, so only the temporary file's write fails, and kRead lets two reads through
  // first.
  for (const Case& c : {Case{"temporary file not created", Op::kCreateUniqueTempFile, ""},
                        Case{"temporary file not written", Op::kWrite, dir_.Sub("tmp/")},
                        Case{"MP3 file not read", Op::kRead, "SONG"},
                        Case{"replace refused", Op::kReplaceFile, ""}}) {
    // Clears the previous case's fault before Load, which could otherwise be denied too.
    env_.ClearFailures();
    Load(original);
    tag_.SetTitle(std::string(3000, 'n'));
    env_.Fail(c.op, c.path_part, FaultEnv::Denied(), c.op == Op::kRead ? 2 : 0);
    try {
      tag_.Update();
      ADD_FAILURE() << c.name;
    } catch (const TagError& e) {
      EXPECT_EQ(e.Number(), EACCES) << c.name;
    }
    EXPECT_EQ(FileBytes(), original) << c.name;
    EXPECT_TRUE(TempFolderEmpty()) << c.name;
  }
}

TEST_F(Id3v2UpdateTest, AFileHeldByAnotherProgramIsNotWritten) {
  std::string original = Audio(3000);
  Load(original);
  tag_.SetTitle("t");
  // The test's own exclusive open holds the file, and Update must throw rather than write.
  std::unique_ptr<File> held;
  ASSERT_TRUE(
      Env::Default()
          .OpenFile(path_, Access::kRead, Share::kDenyReadWrite, Disposition::kOpenExisting, &held)
          .ok());
  EXPECT_THROW(tag_.Update(), TagError);
  held.reset();
  EXPECT_EQ(FileBytes(), original);
}

TEST_F(Id3v2UpdateTest, AMissingFileIsNotCreated) {
  Load(Audio(100));
  // The file vanishes after loading; Update must report ENOENT and must not create a new file in
  // its place.
  std::filesystem::remove(path_);
  try {
    tag_.Update();
    FAIL() << "no error";
  } catch (const TagError& e) {
    EXPECT_EQ(e.Number(), ENOENT);
  }
  EXPECT_FALSE(Exists(path_));
}

}  // namespace
}  // namespace marlwick
