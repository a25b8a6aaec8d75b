// Builds the demo board: a small board under <drive>/BBS that the board itself calls C:\BBS,
// with MARLWICK_DRIVE_C pointing at <drive>, so that a run shows how a Windows board's paths
// are read on this system.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "id3/id3v1.h"
#include "id3/id3v2.h"
#include "support/board_writer.h"
#include "support/temp_dir.h"

namespace {

using marlwick::clsMP3ID3v1;
using marlwick::clsMP3ID3v2;
using marlwick::FileRecordLayout;
using namespace marlwick::testing_support;

constexpr char kBoardRoot[] = "C:\\BBS";

using Members = std::vector<std::pair<std::string, std::string>>;

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Zips the members with Debian's zip program, as an uploader's archiver would.
void WriteZip(const std::string& archive, const Members& members) {
  std::string stage = archive + ".stage";
  std::filesystem::create_directories(stage);
  std::string names;
  for (const auto& [name, content] : members) {
    WriteBytes(stage + "/" + name, content);
    names.append(" ").append(ShellQuoted(name));
  }
  std::string command = std::string("cd ").append(ShellQuoted(stage));
  command.append(" && zip -q -X ").append(ShellQuoted(archive)).append(names);
  int status = std::system(command.c_str());
  std::filesystem::remove_all(stage);
  if (status != 0) throw std::runtime_error("zip failed: " + command);
}

// A few silent MPEG audio frames: enough for the tags to have a file to sit in.
std::string SilentMp3() {
  std::string frame(417, '\0');
  frame.replace(0, 4, "\xFF\xFB\x90\x64");
  std::string audio;
  for (int i = 0; i < 8; ++i) audio += frame;
  return audio;
}

struct Song {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  uint8_t genre;
};

// Both tag classes take the same values through the same setters.
template <typename Tag>
void WriteTag(const std::string& path, const Song& song) {
  Tag tag;
  tag.SetMP3File(path);
  tag.SetTitle(song.title);
  tag.SetArtist(song.artist);
  tag.SetAlbum(song.album);
  tag.SetYear(song.year);
  tag.SetGenre(song.genre);
  tag.Update();
}

FileEntry Entry(const std::string& name, const std::string& short_desc,
                const std::string& description, bool offline = false) {
  marlwick::FileRecord record = MakeFileRecord(name, short_desc);
  record.SetInt(FileRecordLayout::kOffline, offline ? 1 : 0);
  record.SetText(FileRecordLayout::kUploader, "Sysop");
  return {record, description};
}

// Archives carrying FILE_ID.DIZ; one already listed, one listed whose file is gone, one
// offline on tape, and three new uploads, one of them with a long name and one without a DIZ.
void WriteGames(const BoardWriter& board) {
  std::string dir = board.RootPath("FILES/GAMES");
  std::filesystem::create_directories(dir);
  WriteZip(dir + "/DOOMDEMO.ZIP",
           {{"FILE_ID.DIZ", "Doom shareware episode\r\n"}, {"DOOM.EXE", "MZ demo"}});
  WriteZip(dir + "/SPACEWAR.ZIP", {{"FILE_ID.DIZ",
                                    "Space War v2.1 - duel of two ships\r\n"
                                    "around a star, for one or two players.\r\n"
                                    "Joystick or keyboard.\r\n"},
                                   {"SPACEWAR.EXE", "MZ game"}});
  WriteZip(dir + "/Tetris Clone Deluxe.zip",
           {{"FILE_ID.DIZ", "Falling blocks, 12 levels\r\nHigh score table\r\n"},
            {"TETRIS.EXE", "MZ blocks"}});
  WriteZip(dir + "/NODIZ.ZIP", {{"readme.txt", "An archive without a description file."}});
  board.WriteFileDatabase(
      "GAMES", {Entry("DOOMDEMO.ZIP", "Doom shareware episode", "Doom shareware episode\r\n"),
                Entry("OLDGAME.ZIP", "A game deleted from disk", "Gone since last week\r\n"),
                Entry("TAPEARC.ZIP", "Archived to tape", "Ask the sysop\r\n", true)});
}

// Text files described by the directory's FILES.BBS list.
void WriteDocs(const BoardWriter& board) {
  std::string dir = board.RootPath("FILES/DOCS");
  std::filesystem::create_directories(dir);
  WriteBytes(dir + "/RULES.TXT", "Be excellent to each other.\r\n");
  WriteBytes(dir + "/faq.txt", "Q: How do I download?\r\nA: Press D.\r\n");
  WriteBytes(dir + "/FILES.BBS",
             "RULES.TXT House rules of the board\r\n"
             "FAQ.TXT   Frequently asked questions for new callers\r\n");
  board.WriteFileDatabase("DOCS", {});
}

// One MP3 with both tag versions (the ID3v2 tag wins) and one with an ID3v1 tag only.
void WriteMusic(const BoardWriter& board) {
  std::string dir = board.RootPath("FILES/MUSIC");
  std::filesystem::create_directories(dir);
  std::string both = dir + "/Harbour Lights.mp3";
  WriteBytes(both, SilentMp3());
  WriteTag<clsMP3ID3v2>(both, {"Harbour Lights", "The Quay Singers", "Low Tide", "1994", 13});
  WriteTag<clsMP3ID3v1>(both, {"Harbour Lights (v1)", "Quay Singers", "Low Tide", "1994", 13});
  std::string old = dir + "/OLDTUNE.MP3";
  WriteBytes(old, SilentMp3());
  WriteTag<clsMP3ID3v1>(old, {"modem song", "dial tone trio", "handshakes", "1989", 26});
  board.WriteFileDatabase("MUSIC", {});
}

// A database of the board's network: its new files are hatched into SPOOL.NET.
void WriteNetwork(const BoardWriter& board) {
  std::string dir = board.RootPath("FILES/NET");
  std::filesystem::create_directories(dir);
  WriteZip(dir + "/NODELIST.ZIP",
           {{"FILE_ID.DIZ", "Network node list, week 9\r\n"}, {"NODELIST.009", "nodes"}});
  board.WriteFileDatabase("NETFILES", {});
  board.WriteNetMarker("NETFILES");
}

// On a CD-ROM: left alone unless CD-ROMs are scanned, so its record of a file that is not
// there stays and its unlisted file is not added.
void WriteCdRom(const BoardWriter& board) {
  std::string dir = board.RootPath("CDROM/SIMTEL");
  std::filesystem::create_directories(dir);
  WriteBytes(dir + "/PKZ204G.EXE", "MZ self-extracting");
  board.WriteFileDatabase("SIMTEL",
                          {Entry("4DOS.ZIP", "Command shell replacement", "4DOS 5.5\r\n")});
}

// A message area's files are not the file databases' business.
void WriteMessageArea(const BoardWriter& board) {
  std::string dir = board.RootPath("MAIL");
  std::filesystem::create_directories(dir);
  WriteBytes(dir + "/ECHOMAIL.PKT", "packet");
}

void WriteArchivers(const BoardWriter& board) {
  board.WriteFile(BoardDir::kHome, "ARCS.CFG",
                  "504B\r\nZIP\r\n-\r\nunzip -o -j -C -qq %1 %2 -d %3\r\n-\r\n-\r\n\r\n");
}

void WriteBoard(const std::string& drive) {
  std::filesystem::create_directories(drive + "/BBS");
  BoardWriter board(drive + "/BBS", kBoardRoot);
  board.WriteEmptyBoard();
  board.WriteGroups({MakeGroup("F", "A"), MakeGroup("F", "B"), MakeGroup("M", "C")});
  board.WriteDatabases({
      MakeDatabase("GAMES", board.BoardPath("FILES\\GAMES"), "A"),
      MakeDatabase("DOCS", board.BoardPath("FILES\\DOCS"), "A"),
      MakeDatabase("SIMTEL", board.BoardPath("CDROM\\SIMTEL"), "A", 1),
      MakeDatabase("MUSIC", board.BoardPath("FILES\\MUSIC"), "B"),
      MakeDatabase("NETFILES", board.BoardPath("FILES\\NET"), "B"),
      MakeDatabase("MAIL", board.BoardPath("MAIL"), "C"),
  });
  board.WriteUsers({MakeUser("Sysop")});
  board.WriteNetFile(1, "SystemId = 0042abc\r\n");
  board.WriteSeqNum(1000);
  board.WriteStatistics(120, 4711);
  WriteArchivers(board);
  WriteGames(board);
  WriteDocs(board);
  WriteMusic(board);
  WriteNetwork(board);
  WriteCdRom(board);
  WriteMessageArea(board);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " DRIVE_C_DIRECTORY\n"
              << "Writes the demo board to DRIVE_C_DIRECTORY/BBS, which it calls " << kBoardRoot
              << ".\n";
    return 2;
  }
  try {
    WriteBoard(std::filesystem::absolute(argv[1]).lexically_normal().string());
  } catch (const std::exception& failure) {
    std::cerr << "make_demo_board: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
