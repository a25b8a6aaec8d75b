/*
 * Tests how clsMP3ID3v2 reads an ID3v2 tag once it is given a file through SetMP3File: which
 * frames feed which properties, how repeated frames and raw frame data are kept, how versions 2 to
 * 5 and tags behind other bytes are handled, and which errors are thrown. Each fixture test builds
 * the file's bytes with the id3_test helpers, writes them to SONG.MP3 in a temporary folder and
 * loads it, so every expectation can be traced back to bytes laid out by hand. The error sources
 * checked here carry the base name of the executable path that BoardEnv sets. A wrapping Env
 * records read sizes, to check that huge size claims in a tag do not drive huge reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "id3/id3v2.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"
#include "tag_bytes.h"

namespace marlwick {
namespace {

using namespace std::string_literals;
using id3_test::Audio;
using id3_test::BigEndian32;
using id3_test::Bytes;
using id3_test::Latin1;
using id3_test::Tag;
using id3_test::TagHeader;
using id3_test::V2Frame;
using id3_test::V3Frame;
using id3_test::V4Frame;
using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::TempDir;
using testing_support::WriteBytes;

using TextGetter = const std::string& (clsMP3ID3v2::*)() const;

// Returns a fault-injecting Env over the default one, with an executable named MARLWICK.EXE; the
// error source these tests expect, "MARLWICK.cMP3ID3v2", carries the same base name.
FaultEnv BoardEnv() {
  FaultEnv env(Env::Default());
  env.SetExecutablePath("C:\\HOLT\\MARLWICK.EXE");
  return env;
}

// Remembers the largest read that any file was asked for.
class LargestReadEnv : public EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  // Largest byte count passed to any ReadAt on a file opened through this Env; the test resets it
  // to zero before each load so each case is measured alone.
  size_t largest_read = 0;

  // Opens through the wrapped Env and wraps the real file in a Recording only when that succeeds,
  // so every later ReadAt updates largest_read; on failure the status is passed back and *file is
  // left as it was.
  Status OpenFileThroughLinks(const std::string& path, Access access, Share share,
                              Disposition disposition, std::unique_ptr<File>* file) override {
    std::unique_ptr<File> real;
    Status s = EnvWrapper::OpenFileThroughLinks(path, access, share, disposition, &real);
    if (s.ok()) *file = std::make_unique<Recording>(std::move(real), largest_read);
    return s;
  }

 private:
  // Forwards every File call to the wrapped file and adds bookkeeping only in ReadAt. It holds a
  // reference to the Env's counter, so it must not outlive the LargestReadEnv that opened it.
  class Recording : public File {
   public:
    Recording(std::unique_ptr<File> file, size_t& largest)
        : file_(std::move(file)), largest_(largest) {}
    Status ReadAt(uint64_t offset, size_t n, std::string* out) override {
      // Records the requested size n, not the bytes actually returned, so a read asked for with a
      // huge n counts even when the file is shorter.
      largest_ = std::max(largest_, n);
      return file_->ReadAt(offset, n, out);
    }
    Status WriteAt(uint64_t offset, std::string_view data) override {
      return file_->WriteAt(offset, data);
    }
    Status Append(std::string_view data) override { return file_->Append(data); }
    Status Size(uint64_t* size) override { return file_->Size(size); }
    Status Truncate(uint64_t size) override { return file_->Truncate(size); }
    Status Sync() override { return file_->Sync(); }
    Status Close() override { return file_->Close(); }
    Status CheckPrivate() override { return file_->CheckPrivate(); }
    Status MakePrivate() override { return file_->MakePrivate(); }

   private:
    std::unique_ptr<File> file_;
    size_t& largest_;
  };
};

// Members are built in declaration order: dir_ first, then env_, then tag_, which is constructed
// with env_ and so must come after it.
class Id3v2ReadTest : public ::testing::Test {
 protected:
  // Writes the file and reads its tag.
  void Load(const std::string& bytes) {
    // Every load uses the same name, so a later Load overwrites the earlier file; the tests use
    // this to check that SetMP3File discards what the previous file produced.
    path_ = dir_.Sub("SONG.MP3");
    WriteBytes(path_, bytes);
    tag_.SetMP3File(path_);
  }

  TempDir dir_;
  FaultEnv env_ = BoardEnv();
  clsMP3ID3v2 tag_{env_};
  std::string path_;
};

TEST_F(Id3v2ReadTest, EveryTextFrameFeedsItsProperty) {
  struct Case {
    const char* id;
    TextGetter getter;
  };
  const Case cases[] = {
      {"TIT2", &clsMP3ID3v2::Title},          {"TPE1", &clsMP3ID3v2::Artist},
      {"TALB", &clsMP3ID3v2::Album},          {"TYER", &clsMP3ID3v2::Year},
      {"TRCK", &clsMP3ID3v2::Track},          {"PCNT", &clsMP3ID3v2::PlayCounter},
      {"TENC", &clsMP3ID3v2::EncodedBy},      {"TOPE", &clsMP3ID3v2::OriginalArtist},
      {"TCOM", &clsMP3ID3v2::Composer},       {"TCOP", &clsMP3ID3v2::Copyright},
      {"WOAF", &clsMP3ID3v2::AudioURL},       {"WOAR", &clsMP3ID3v2::ArtistURL},
      {"WCOM", &clsMP3ID3v2::BuyURL},         {"WXXX", &clsMP3ID3v2::LinkTo},
      {"USLT", &clsMP3ID3v2::Lyrics},         {"COMM", &clsMP3ID3v2::Comment},
      {"TCON", &clsMP3ID3v2::OtherGenreName},
  };
  // Seventeen ids each carry their own text, plus a lower-case tit2 at the end. The test expects
  // the lower-case id to count as an 18th distinct frame without touching Title, and a TCON of
  // plain text to leave Genre at 255 while OtherGenreName takes the text.
  std::vector<std::string> frames;
  for (const Case& c : cases) frames.push_back(V3Frame(c.id, Latin1("text of "s + c.id)));
  frames.push_back(V3Frame("tit2", Latin1("lower case")));
  Load(Tag(3, frames, 100) + Audio(1000));

  EXPECT_TRUE(tag_.HasID3v2Tag());
  EXPECT_EQ(tag_.TagVersion(), 3);
  EXPECT_EQ(tag_.ID3v2TagVersion(), 3);
  // Calls each getter through its member pointer; the streamed id names the failing case.
  for (const Case& c : cases) EXPECT_EQ((tag_.*c.getter)(), "text of "s + c.id) << c.id;
  EXPECT_EQ(tag_.Genre(), 255);
  // ASSERT rather than EXPECT, since Frame(18) below throws if fewer frames are listed.
  ASSERT_EQ(tag_.FrameCount(), 18);
  EXPECT_EQ(tag_.Frame(1), "TIT2");
  EXPECT_EQ(tag_.Frame(18), "tit2");
  EXPECT_EQ(tag_.Title(), "text of TIT2");
}

TEST_F(Id3v2ReadTest, RepeatedFramesKeepEveryTag) {
  Load(Tag(3, {V3Frame("COMM", Latin1("eng\0a"s)), V3Frame("TIT2", Latin1("A")),
               V3Frame("COMM", Latin1("eng\0b"s)), V3Frame("TIT2", Latin1("B"))}));
  // Each COMM text loses its zero bytes and the two are joined with the three bytes zero, CR, LF,
  // while Title keeps only the last TIT2. FrameCount counts distinct ids (2); TagsInFrame counts
  // the repeats of one id.
  EXPECT_EQ(tag_.Comment(), "enga\0\r\nengb"s);
  EXPECT_EQ(tag_.Title(), "B");
  EXPECT_EQ(tag_.FrameCount(), 2);
  EXPECT_EQ(tag_.TagsInFrame("COMM"), 2);
  EXPECT_EQ(tag_.TagsInFrame("TIT2"), 2);
}

TEST_F(Id3v2ReadTest, TextIsEveryByteButZero) {
  Load(Tag(
      3, {V3Frame("TIT2", Bytes({1, 0xFF, 0xFE, 'H', 0, 'i', 0})), V3Frame("TPE1", "\0Hello\0"s)}));
  // Properties drop every zero byte and nothing else: the encoding byte 1 and the two byte-order
  // bytes stay, and the leading and trailing zeros of the TPE1 data vanish.
  EXPECT_EQ(tag_.Title(), Bytes({1, 0xFF, 0xFE, 'H', 'i'}));
  EXPECT_EQ(tag_.Artist(), "Hello");
}

TEST_F(Id3v2ReadTest, FrameDataIsKeptAsStored) {
  std::string first = Bytes({1, 0xFF, 0xFE, 'H', 0, 'i', 0, 0, 0});
  std::string second = "\3B\0"s;
  Load(Tag(3, {V3Frame("TIT2", first), V3Frame("TPE1", Latin1("x")), V3Frame("TIT2", second)}));
  // FrameData returns each stored body of that id in file order, with its encoding byte and zero
  // bytes intact.
  EXPECT_EQ(tag_.FrameData("TIT2"), (std::vector<std::string>{first, second}));
  EXPECT_EQ(tag_.Title(), "\3B");  // the property still drops the zero bytes

  tag_.SetTitle("Changed");  // editing leaves the data as the file stored it
  EXPECT_EQ(tag_.FrameData("TIT2"), (std::vector<std::string>{first, second}));
  // An id with no frames gives an empty list rather than an error.
  EXPECT_TRUE(tag_.FrameData("TALB").empty());

  Load(Tag(2, {V2Frame("TT2", "\0v2"s)}));  // a new file starts over, version 2 ids mapped
  EXPECT_EQ(tag_.FrameData("TIT2"), std::vector<std::string>{"\0v2"s});
  EXPECT_TRUE(tag_.FrameData("TPE1").empty());
}

TEST_F(Id3v2ReadTest, GenreComesFromTcon) {
  Load(Tag(3, {V3Frame("TCON", Latin1("(17)"))}));
  EXPECT_EQ(tag_.Genre(), 17);
  EXPECT_EQ(tag_.OtherGenreName(), "Rock");
  EXPECT_EQ(tag_.GenreName(tag_.Genre()), "Rock");

  // With two TCON frames, the second, empty one clears OtherGenreName while Genre keeps the 13
  // from the first.
  Load(Tag(3, {V3Frame("TCON", Latin1("(13)")), V3Frame("TCON", "")}));
  EXPECT_EQ(tag_.Genre(), 13);
  EXPECT_EQ(tag_.OtherGenreName(), "");
}

TEST_F(Id3v2ReadTest, OtherVersionsAndPlaces) {
  struct Case {
    const char* name;
    std::string bytes;
    bool has_tag;
    int version;
    int frames;
    std::string title;
  };
  std::string v3 = Tag(3, {V3Frame("TIT2", Latin1("t"))});
  // A tag behind 5000 audio bytes is not found, while one behind 4094 junk bytes is, though its
  // header runs past byte 4096. Version 5 is reported with no frames read, and a bare four-byte
  // header still counts as a version 3 tag. The version 4 frame's 301 data bytes have the
  // synchsafe size 00 00 02 2D, which read as plain big-endian would be 557, so the whole title
  // comes back only if the size is read as synchsafe.
  for (const Case& c : {
           Case{"empty file", "", false, 0, 0, ""},
           Case{"audio in the first block", Audio(5000) + v3, false, 0, 0, ""},
           Case{"junk before the tag", std::string(4094, 'j') + v3 + Audio(100), true, 3, 1, "t"},
           Case{"version 5", Tag(5, {V3Frame("TIT2", Latin1("t"))}), true, 5, 0, ""},
           Case{"version 2", Tag(2, {V2Frame("TT2", Latin1("x")), V2Frame("TP2", Latin1("y"))}),
                true, 2, 2, "x"},
           Case{"version 4", Tag(4, {V4Frame("TIT2", Latin1(std::string(300, 'v')))}), true, 4, 1,
                std::string(300, 'v')},
           Case{"header cut short", "ID3\x03", true, 3, 0, ""},
       }) {
    // Reusing tag_ across cases also checks that each load replaces the previous file's results.
    Load(c.bytes);
    EXPECT_EQ(tag_.HasID3v2Tag(), c.has_tag) << c.name;
    EXPECT_EQ(tag_.TagVersion(), c.version) << c.name;
    EXPECT_EQ(tag_.FrameCount(), c.frames) << c.name;
    EXPECT_EQ(tag_.Title(), c.title) << c.name;
  }
}

TEST_F(Id3v2ReadTest, Version2UnknownFramesGetTheEmptyIdentifier) {
  Load(Tag(2, {V2Frame("TT2", Latin1("x")), V2Frame("TP2", Latin1("y"))}));
  // TT2 is mapped to TIT2, while TP2 is listed under the empty identifier, which TagsInFrame can
  // then count.
  EXPECT_EQ(tag_.Frame(1), "TIT2");
  EXPECT_EQ(tag_.Frame(2), "");
  EXPECT_EQ(tag_.TagsInFrame(""), 1);
}

TEST_F(Id3v2ReadTest, Version4YearIsOnlyTyer) {
  Load(Tag(4, {V4Frame("TDRC", Latin1("2001"))}));
  // The TDRC frame is still stored and counted, but Year reads only TYER and stays empty.
  EXPECT_EQ(tag_.Year(), "");
  EXPECT_EQ(tag_.TagsInFrame("TDRC"), 1);
}

TEST_F(Id3v2ReadTest, TagSizeBoundsTheFrames) {
  // Size 00 00 08 00: the area is 1034 bytes; the second frame would end at byte 1035.
  std::string first = V3Frame("TIT2", Latin1(std::string(500, 'a')));
  std::string second = V3Frame("TPE1", Latin1(std::string(503, 'b')));
  ASSERT_EQ(first.size() + second.size(), 1025u);
  Load(TagHeader(3, 1024) + first + second + Audio(100));
  // The first frame ends at byte 521, inside the area, so it is read; the second starts there and
  // is dropped whole rather than cut at the area's end.
  EXPECT_EQ(tag_.Title(), std::string(500, 'a'));
  EXPECT_EQ(tag_.Artist(), "");
  EXPECT_EQ(tag_.FrameCount(), 1);
}

TEST_F(Id3v2ReadTest, AssigningAnotherFileStartsOver) {
  Load(Tag(3, {V3Frame("TIT2", Latin1("t")), V3Frame("USLT", Latin1("la la")),
               V3Frame("TCON", Latin1("(17)"))}));
  ASSERT_EQ(tag_.Lyrics(), "la la");
  Load(Audio(3000));
  // After a file without a tag, Genre reads 255, not the 0 that a fresh object reports.
  EXPECT_FALSE(tag_.HasID3v2Tag());
  EXPECT_EQ(tag_.TagVersion(), 0);
  EXPECT_EQ(tag_.Title() + tag_.Lyrics() + tag_.OtherGenreName(), "");
  EXPECT_EQ(tag_.Genre(), 255);
  EXPECT_EQ(tag_.FrameCount(), 0);
}

TEST_F(Id3v2ReadTest, BeforeAFileIsSetThereAreNoFrameLists) {
  EXPECT_FALSE(tag_.HasID3v2Tag());
  EXPECT_EQ(tag_.Genre(), 0);
  EXPECT_EQ(tag_.Title(), "");
  EXPECT_EQ(tag_.TagsInFrame("TIT2"), 0);
  // Each call that needs the frame list throws error 91 before any file is set. SetTitle throws
  // too, yet the final check shows it still stored the title; Title and TagsInFrame work without a
  // list.
  for (auto call : std::vector<std::function<void()>>{
           [&] { tag_.FrameCount(); }, [&] { tag_.Frame(1); }, [&] { tag_.AddTag("TIT2", "x"); },
           [&] { tag_.RemoveFrame("TIT2"); }, [&] { tag_.Update(); },
           [&] { tag_.SetTitle("kept"); }}) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const TagError& e) {
      EXPECT_EQ(e.Number(), 91);
      EXPECT_EQ(e.Source(), "MARLWICK.cMP3ID3v2");
    }
  }
  EXPECT_EQ(tag_.Title(), "kept");
}

TEST_F(Id3v2ReadTest, FrameOutsideTheListIsAnError) {
  Load(Tag(3, {V3Frame("TIT2", Latin1("t"))}));
  // Positions count from 1: with one frame, 0, 2 and -1 all lie outside and throw error 9.
  for (int32_t position : {0, 2, -1}) {
    try {
      tag_.Frame(position);
      ADD_FAILURE() << position;
    } catch (const TagError& e) {
      EXPECT_EQ(e.Number(), 9);
    }
  }
}

TEST_F(Id3v2ReadTest, MissingFileReportsTheOpenFailure) {
  Load(Tag(3, {V3Frame("TIT2", Latin1("t"))}));
  try {
    tag_.SetMP3File(dir_.Sub("GONE.MP3"));
    FAIL() << "no error";
  } catch (const TagError& e) {
    EXPECT_EQ(e.Number(), ENOENT);
    EXPECT_NE(e.Description().find("GONE.MP3"), std::string::npos);
    EXPECT_EQ(e.Source(), "MARLWICK.cMP3ID3v2");
  }
  // The failed load still records the new path and clears the old file's results, leaving the same
  // state as a tagless file, Genre 255 included.
  EXPECT_EQ(tag_.MP3File(), dir_.Sub("GONE.MP3"));
  EXPECT_FALSE(tag_.HasID3v2Tag());
  EXPECT_EQ(tag_.Title(), "");
  EXPECT_EQ(tag_.Genre(), 255);
  EXPECT_EQ(tag_.FrameCount(), 0);
}

TEST_F(Id3v2ReadTest, ReadFailureIsPassedOn) {
  std::string bytes = Tag(3, {V3Frame("TIT2", Latin1("t"))});
  // One read of a path containing SONG is let through and the next is denied, so the header read
  // succeeds and a later read throws; HasID3v2Tag shows that what the first read found is kept.
  env_.Fail(Op::kRead, "SONG", FaultEnv::Denied(), /*skip=*/1);
  EXPECT_THROW(Load(bytes), TagError);
  EXPECT_TRUE(tag_.HasID3v2Tag());
}

TEST_F(Id3v2ReadTest, NegativeFrameSizeFailsKeepingWhatWasRead) {
  // The size bytes FF FF FF 00 taken as a signed 32-bit value are -256; the TIT2 frame before this
  // one must survive the error.
  std::string bad = "TPE1" + Bytes({0xFF, 0xFF, 0xFF, 0x00, 0, 0});
  try {
    Load(Tag(3, {V3Frame("TIT2", Latin1("t")), bad}, 20));
    FAIL() << "no error";
  } catch (const TagError& e) {
    EXPECT_EQ(e.Number(), 5);
  }
  EXPECT_TRUE(tag_.HasID3v2Tag());
  EXPECT_EQ(tag_.Title(), "t");
  EXPECT_EQ(tag_.FrameCount(), 1);
}

TEST(Id3v2HugeClaimTest, ReadsNoMoreThanTheFileHolds) {
  TempDir dir;
  LargestReadEnv env(Env::Default());
  clsMP3ID3v2 tag(env);
  struct Case {
    const char* name;
    std::string bytes;
    std::string title;
  };
  // The header size bytes 7F 7F 7F 7F are synchsafe for 268,435,455, about 256 MB, far more than
  // the file holds. A 250,000,000-byte frame fits inside that area and its text is still read from
  // the bytes present, while the 0x7FFFFFFF claim, larger than the area, yields no title.
  std::string huge_tag = "ID3" + Bytes({3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F});
  for (const Case& c : {
           Case{"frame of 250 MB",
                huge_tag + "TIT2" + BigEndian32(250'000'000) + Bytes({0, 0}) + Latin1("present"),
                "present"},
           Case{"frame of 2 GB",
                huge_tag + "TIT2" + BigEndian32(0x7FFFFFFF) + Bytes({0, 0}) + Latin1("present"),
                ""},
           Case{"tag of 256 MB", huge_tag + V3Frame("TIT2", Latin1("t")) + Audio(4000), "t"},
       }) {
    std::string path = dir.Sub("HUGE.MP3");
    WriteBytes(path, c.bytes);
    env.largest_read = 0;
    tag.SetMP3File(path);
    EXPECT_EQ(tag.Title(), c.title) << c.name;
    // The bound is the file size or 4096, whichever is larger, so reading one 4096-byte block from
    // a short file still passes.
    EXPECT_LE(env.largest_read, std::max<size_t>(c.bytes.size(), 4096)) << c.name;
  }
}

}  // namespace
}  // namespace marlwick
