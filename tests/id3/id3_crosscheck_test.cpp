// Cross-checks against programs that no one here wrote: Debian's id3v2 tagger and the
// mutagen library. Each test skips when its program is not installed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "id3/id3v2.h"
#include "support/outside_tools.h"
#include "support/temp_dir.h"
#include "tag_bytes.h"

namespace marlwick {
namespace {

using id3_test::Audio;
using testing_support::CommandResult;
using testing_support::HaveId3v2Program;
using testing_support::PythonWithMutagen;
using testing_support::ReadBytes;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(Id3CrossCheckTest, TagsWrittenByTheId3v2ProgramReadBack) {
  if (!HaveId3v2Program()) GTEST_SKIP() << "id3v2 is not installed";
  TempDir dir;
  std::string path = dir.Sub("song.mp3");
  WriteBytes(path, Audio(5000));
  // The tag is written by the outside program, so the reading side is tested on bytes this code
  // did not produce; the TagVersion of 3 checked below is what that program wrote.
  CommandResult tagged = RunCommand(
      "id3v2 -2 -t 'Some Title' -a Artist -A Album -y 2004 -g 17 -c "
      "Comment -T 3 '" +
      path + "'");
  ASSERT_EQ(tagged.status, 0) << tagged.output;

  clsMP3ID3v2 tag;
  tag.SetMP3File(path);
  EXPECT_TRUE(tag.HasID3v2Tag());
  EXPECT_EQ(tag.TagVersion(), 3);
  EXPECT_EQ(tag.Title(), "Some Title");
  EXPECT_EQ(tag.Artist(), "Artist");
  EXPECT_EQ(tag.Album(), "Album");
  EXPECT_EQ(tag.Year(), "2004");
  EXPECT_EQ(tag.Track(), "3");
  EXPECT_EQ(tag.Comment(), "Comment");
  EXPECT_EQ(tag.Genre(), 17);
  // Genre number 17 gives the name "Rock", the same name the genre table holds for 17.
  EXPECT_EQ(tag.OtherGenreName(), "Rock");

  // And what Update then writes over it the program reads in turn.
  tag.SetTitle("Other Title");
  // Update rewrites the file, and listing it with the outside program shows that the changed title
  // and the kept artist both survived.
  tag.Update();
  CommandResult listed = RunCommand("id3v2 -l '" + path + "'");
  EXPECT_NE(listed.output.find("Other Title"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("Artist"), std::string::npos) << listed.output;
}

TEST(Id3CrossCheckTest, TagsWrittenByUpdateReadInMutagen) {
  std::optional<std::string> python = PythonWithMutagen();
  if (!python) GTEST_SKIP() << "python3-mutagen is not installed";
  TempDir dir;
  std::string path = dir.Sub("song.mp3");
  std::string audio = Audio(5000);
  WriteBytes(path, audio);

  clsMP3ID3v2 tag;
  tag.SetMP3File(path);
  tag.SetTitle("Some Title");
  tag.SetArtist("Artist");
  tag.SetAlbum("Album");
  tag.SetYear("2004");
  tag.SetOtherGenreName("Rock");
  tag.SetGenre(17);
  tag.SetComment("Comment");
  tag.Update();

  // With translate=False, mutagen reports the frames as stored in version 2.3 instead of
  // converting them to 2.4, so TYER can be read and the version tuple shows what Update wrote.
  CommandResult read =
      RunCommand(*python +
                 " -c 'import sys, mutagen.id3 as m\n"
                 "t = m.ID3(sys.argv[1], translate=False)\n"
                 "print(t.version)\n"
                 "for key in (\"TIT2\", \"TPE1\", \"TALB\", \"TYER\"): print(t[key].text[0])\n"
                 "print(\"/\".join(t[\"TCON\"].genres))' '" +
                 path + "'");
  ASSERT_EQ(read.status, 0) << read.output;
  // The genres list joined with "/" is just "Rock", so mutagen finds exactly one genre in the TCON
  // that Update wrote.
  EXPECT_EQ(read.output, "(2, 3, 0)\nSome Title\nArtist\nAlbum\n2004\nRock\n");
  // For this small tag, Update reserves a 2048-byte area in front of the audio, and the original
  // audio bytes must follow it unchanged.
  EXPECT_EQ(ReadBytes(path).substr(2048), audio);
}

}  // namespace
}  // namespace marlwick
