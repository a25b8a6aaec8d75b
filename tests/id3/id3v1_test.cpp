/*
 * Checks clsMP3ID3v1 on real files in a temporary directory. SetMP3File reads a tag from the last
 * 128 bytes and resets every field when none is found. Update rewrites an existing tag in place,
 * or appends one without changing the audio. Failures surface as TagError, carrying the class's
 * source name and the system error number. A FaultEnv wrapped around the default environment
 * injects those failures by operation and file name.
 */
#include "id3/id3v1.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/fault_env.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using namespace std::string_literals;
using testing_support::Exists;
using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::string Filler(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += static_cast<char>('a' + i % 26);
  return out;
}

std::string Field(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

// `comment29` is the 28-byte comment and the byte after it, which ID3v1.0 counts to the
// comment and ID3v1.1 keeps zero.
std::string TagOf(const std::string& title, const std::string& comment29, char track, char genre) {
  return "TAG" + Field(title, 30) + Field("Artist", 30) + Field("Album", 30) + "2004" + comment29 +
         track + genre;
}

FaultEnv BoardEnv() {
  FaultEnv env(Env::Default());
  env.SetExecutablePath("/opt/board/MARLWICK.EXE");
  return env;
}

class Id3v1FileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    std::string path = dir_.Sub("SONG.MP3");
    WriteBytes(path, bytes);
    return path;
  }

  TempDir dir_;
  FaultEnv env_ = BoardEnv();
  clsMP3ID3v1 tag_{env_};
};

TEST_F(Id3v1FileTest, TagInTheLast128BytesIsRead) {
  std::string tag = TagOf("Title", Field("Comment", 28) + "\0"s, 5, 17);
  // 72 filler bytes and the 128-byte tag make a 200-byte file whose tag ends exactly at the end of
  // the file.
  tag_.SetMP3File(Write(Filler(72) + tag));
  EXPECT_TRUE(tag_.HasID3v1Tag());
  EXPECT_EQ(tag_.TagData(), tag);
  EXPECT_EQ(tag_.Title(), "Title");
  EXPECT_EQ(tag_.Artist(), "Artist");
  EXPECT_EQ(tag_.Album(), "Album");
  EXPECT_EQ(tag_.Year(), "2004");
  EXPECT_EQ(tag_.Comment(), "Comment");
  EXPECT_EQ(tag_.Track(), 5);
  EXPECT_EQ(tag_.Genre(), 17);
}

TEST_F(Id3v1FileTest, FilesWithoutARecognisedTagGiveTheResetFields) {
  std::string tag = TagOf("Title", Field("", 29), 5, 17);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A file that is nothing but a 128-byte tag counts as untagged, as do a lower-case marker and a
  // file without a tag.
  for (const Case& c : {Case{"empty", ""}, Case{"only a tag, 128 bytes", tag},
                        Case{"lower-case marker", Filler(10) + "tag" + tag.substr(3)},
                        Case{"no tag", Filler(500)}}) {
    // Each case first loads a tagged file, so the checks show that the fields are reset and not
    // merely never set.
    tag_.SetMP3File(Write(Filler(72) + TagOf("Old", Field("", 29), 1, 2)));
    ASSERT_TRUE(tag_.HasID3v1Tag());

    tag_.SetMP3File(Write(c.bytes));
    EXPECT_FALSE(tag_.HasID3v1Tag()) << c.name;
    EXPECT_EQ(tag_.Title() + tag_.Artist() + tag_.Album() + tag_.Year() + tag_.Comment(), "")
        << c.name;
    EXPECT_EQ(tag_.Track(), 0) << c.name;
    EXPECT_EQ(tag_.TagData(), "") << c.name;
    // After a reset the genre is 255, which has no name, and the track is 0.
    EXPECT_EQ(tag_.Genre(), 255) << c.name;
    EXPECT_EQ(tag_.GenreName(tag_.Genre()), "") << c.name;
  }
}

TEST_F(Id3v1FileTest, UpdateAppendsATagWithoutChangingAByteOfTheFile) {
  std::string audio = Filler(1000);
  std::string path = Write(audio);
  tag_.SetMP3File(path);
  tag_.SetTitle("  Song  ");
  tag_.SetArtist("Band");
  tag_.SetTrack(4);
  tag_.SetGenre(13);
  tag_.Update();

  std::string bytes = ReadBytes(path);
  // 1000 audio bytes plus a 128-byte tag, which begins at offset 1000.
  ASSERT_EQ(bytes.size(), 1128u);
  EXPECT_EQ(bytes.substr(0, 1000), audio);
  EXPECT_EQ(bytes.substr(1000, 3), "TAG");

  clsMP3ID3v1 back(env_);
  back.SetMP3File(path);
  EXPECT_TRUE(back.HasID3v1Tag());
  EXPECT_EQ(back.Title(), "Song");
  EXPECT_EQ(back.Artist(), "Band");
  EXPECT_EQ(back.Comment(), "");
  EXPECT_EQ(back.Track(), 4);
  EXPECT_EQ(back.Genre(), 13);
}

TEST_F(Id3v1FileTest, UpdateRewritesAnExistingTagInPlace) {
  std::string audio = Filler(300);
  // The stored comment has 29 letters, so the byte before the track is not zero. Update keeps the
  // first 28 letters and the track 'D', and writes that byte as zero.
  std::string path = Write(audio + TagOf("Old", "abcdefghijklmnopqrstuvwxyzABC", 'D', 1));
  tag_.SetMP3File(path);
  EXPECT_EQ(tag_.Comment(), "abcdefghijklmnopqrstuvwxyzAB");
  tag_.SetTitle("New");
  tag_.Update();

  std::string bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 428u);
  EXPECT_EQ(bytes.substr(0, 303), audio + "TAG");
  EXPECT_EQ(bytes.substr(303), Field("New", 30) + Field("Artist", 30) + Field("Album", 30) +
                                   "2004" + "abcdefghijklmnopqrstuvwxyzAB" + "\0"s + "D" + "\x01");
}

TEST_F(Id3v1FileTest, UpdateOnAnEmptyFileIsRefused) {
  std::string path = Write("");
  tag_.SetMP3File(path);
  try {
    tag_.Update();
    FAIL() << "no error";
  } catch (const TagError& e) {
    // The empty file is refused with this fixed number and message, and the file stays empty.
    EXPECT_EQ(e.Number(), -2147217407);
    EXPECT_EQ(e.Description(), path + " is not a valid MP3 file.");
    EXPECT_EQ(e.Source(), "MARLWICK.cMP3ID3v1");
  }
  EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(Id3v1FileTest, UpdateLeavesFilesOf128BytesOrLessAlone) {
  // Update leaves files of 1 to 128 bytes unchanged and throws no error, unlike the empty file
  // above.
  for (size_t size : {1, 127, 128}) {
    std::string original = Filler(size);
    std::string path = Write(original);
    tag_.SetMP3File(path);
    tag_.SetTitle("Song");
    tag_.Update();
    EXPECT_EQ(ReadBytes(path), original) << size;
  }
}

TEST_F(Id3v1FileTest, MissingFileReportsTheOpenFailureAndCreatesNothing) {
  tag_.SetMP3File(Write(Filler(72) + TagOf("Old", Field("", 29), 1, 2)));
  std::string missing = dir_.Sub("GONE.MP3");
  try {
    // Opening a missing file fails with ENOENT, yet the path is still recorded and the fields from
    // the previous file are reset.
    tag_.SetMP3File(missing);
    FAIL() << "no error";
  } catch (const TagError& e) {
    EXPECT_EQ(e.Number(), ENOENT);
    EXPECT_NE(e.Description().find("GONE.MP3"), std::string::npos);
    EXPECT_EQ(e.Source(), "MARLWICK.cMP3ID3v1");
  }
  EXPECT_EQ(tag_.MP3File(), missing);
  EXPECT_FALSE(tag_.HasID3v1Tag());
  EXPECT_EQ(tag_.Title(), "");
  EXPECT_EQ(tag_.Genre(), 255);

  // Update on the missing file also throws, and it must not create the file.
  EXPECT_THROW(tag_.Update(), TagError);
  EXPECT_FALSE(Exists(missing));
}

TEST_F(Id3v1FileTest, FailuresOfTheLayerCarryItsNumber) {
  std::string path = Write(Filler(500));
  struct Case {
    Op op;
    bool on_update;
  };
  for (const Case& c : {Case{Op::kRead, false}, Case{Op::kOpenFile, true}, Case{Op::kRead, true},
                        Case{Op::kWrite, true}}) {
    env_.ClearFailures();
    tag_.SetMP3File(path);
    // The fault is armed after SetMP3File, so each case fails only the step under test: the read
    // while loading, or the open, read or write during Update.
    env_.Fail(c.op, "SONG", FaultEnv::Denied());
    try {
      c.on_update ? tag_.Update() : tag_.SetMP3File(path);
      ADD_FAILURE() << "no error for op " << static_cast<int>(c.op);
    } catch (const TagError& e) {
      EXPECT_EQ(e.Number(), EACCES);
      EXPECT_EQ(e.Source(), "MARLWICK.cMP3ID3v1");
    }
  }
  env_.ClearFailures();
  // None of the injected failures may leave the file altered.
  EXPECT_EQ(ReadBytes(path), Filler(500));
}

}  // namespace
}  // namespace marlwick
