// Builds the synchronisation benchmark's board under <drive>/BBS, which the board calls
// C:\BBS: 20 databases of N files each, nine files in ten already listed in their database.
// Directories and names come in four kinds, because case-insensitive lookups on a
// case-sensitive disk and generated short names are where a scan may spend its time.
//
//   make_sync_board DRIVE FILES [--archives] [--databases N]
//
// --archives makes the files not yet listed in the databases whose names end in .zip real zip
// archives with a FILE_ID.DIZ (first in half of them, last in the others) and a stored payload
// of tens of KB to a few MB (half the new files), writes an ARCS.CFG entry for unzip and lists
// those archives, one path a line, in DRIVE/new-archives.txt. --databases makes another number
// of databases, 1 to 100.

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_helpers.h"
#include "platform/env.h"
#include "support/board_maker_main.h"
#include "support/board_writer.h"

namespace {

using marlwick::FileRecordLayout;
using namespace marlwick::testing_support;

constexpr int kDatabases = 20;
constexpr int kMostDatabases = 100;

struct Options {
  bool archives = false;
  int databases = kDatabases;
};

// A payload size of tens of KB to a few MB, by the file's index: one archive in twenty is
// large, as uploads of whole programs are; their mean is about 220 KB.
size_t ArchivePayloadSize(int index) {
  static constexpr size_t kKb = 1024;
  static constexpr size_t kSizes[20] = {24 * kKb,  48 * kKb,  96 * kKb,       160 * kKb, 32 * kKb,
                                        64 * kKb,  200 * kKb, 40 * kKb,       80 * kKb,  120 * kKb,
                                        16 * kKb,  56 * kKb,  3 * 1024 * kKb, 72 * kKb,  28 * kKb,
                                        144 * kKb, 36 * kKb,  88 * kKb,       112 * kKb, 20 * kKb};
  return kSizes[static_cast<size_t>(index / 10) % 20];
}

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A zip archive of stored members, as zip writes incompressible files.
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out, central;
  for (const auto& [name, data] : members) {
    uint32_t offset = static_cast<uint32_t>(out.size());
    uint32_t crc = Crc32(data);
    std::string common;
    Put(common, 10, 2);  // version needed
    Put(common, 0, 2);   // flags
    Put(common, 0, 2);   // stored
    Put(common, 0, 4);   // time and date
    Put(common, crc, 4);
    Put(common, static_cast<uint32_t>(data.size()), 4);
    Put(common, static_cast<uint32_t>(data.size()), 4);
    Put(common, static_cast<uint32_t>(name.size()), 2);
    Put(common, 0, 2);  // extra field
    out += "PK\x03\x04" + common + name + data;
    central += std::string("PK\x01\x02") + std::string("\x14\x00", 2) + common;
    Put(central, 0, 2);  // comment
    Put(central, 0, 2);  // disk
    Put(central, 0, 2);  // internal attributes
    Put(central, 0, 4);  // external attributes
    Put(central, offset, 4);
    central += name;
  }
  uint32_t central_offset = static_cast<uint32_t>(out.size());
  out += central;
  out += std::string("PK\x05\x06", 4);
  Put(out, 0, 4);
  Put(out, static_cast<uint32_t>(members.size()), 2);
  Put(out, static_cast<uint32_t>(members.size()), 2);
  Put(out, static_cast<uint32_t>(central.size()), 4);
  Put(out, central_offset, 4);
  Put(out, 0, 2);
  return out;
}

// Bytes no compressor shrinks, the same for the same index.
std::string Payload(int index, size_t size) {
  std::string bytes(size, '\0');
  uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(index + 1);
  for (size_t i = 0; i < size; i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (size_t b = 0; b < 8 && i + b < size; ++b)
      bytes[i + b] = static_cast<char>(state >> (8 * b));
  }
  return bytes;
}

enum class Naming {
  kUpperShort,  // FILES\DB01 holds F0000001.ZIP
  kLowerShort,  // FILES/db02 on disk holds f0000001.txt
  kLong,        // FILES\DB03 holds "Collection volume 0000001 - assorted.zip"
  kLowerLong,   // FILES/db04 on disk holds "long lower case name 0000001.txt"
};

struct DatabaseShape {
  std::string name;
  std::string directory;  // relative to the root, as stored on disk
  Naming naming;
};

DatabaseShape Shape(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "DB%02d", number);
  Naming naming = static_cast<Naming>((number - 1) % 4);
  bool lower_dir = naming == Naming::kLowerShort || naming == Naming::kLowerLong;
  std::string directory = std::string(lower_dir ? "FILES/db" : "FILES/DB") + (name + 2);
  return {name, directory, naming};
}

std::string FileName(Naming naming, int index) {
  char buffer[64];
  switch (naming) {
    case Naming::kUpperShort:
      std::snprintf(buffer, sizeof buffer, "F%07d.ZIP", index);
      break;
    case Naming::kLowerShort:
      std::snprintf(buffer, sizeof buffer, "f%07d.txt", index);
      break;
    case Naming::kLong:
      std::snprintf(buffer, sizeof buffer, "Collection volume %07d - assorted.zip", index);
      break;
    case Naming::kLowerLong:
      std::snprintf(buffer, sizeof buffer, "long lower case name %07d.txt", index);
      break;
  }
  return buffer;
}

// The files not yet listed are spread through every directory, as uploads are.
bool AlreadyListed(int index) { return index % 10 != 9; }

int ContentSize(int index) { return 100 + index * 37 % 1900; }

std::string Description(const std::string& db_name, int index) {
  std::string number = std::to_string(index);
  return "Benchmark file " + number + " of " + db_name +
         "\r\nA long description of two or three lines, as uploaders write them,\r\n"
         "so that the store is of a realistic size. Entry " +
         number + ".\r\n";
}

bool IsZipName(Naming naming) { return naming == Naming::kUpperShort || naming == Naming::kLong; }

void WriteDatabase(const BoardWriter& board, const DatabaseShape& shape, int files,
                   const Options& options, std::ofstream& archive_list) {
  marlwick::Env& env = marlwick::Env::Default();
  std::string directory = board.RootPath(shape.directory);
  std::filesystem::create_directories(directory);
  std::vector<FileEntry> entries;
  for (int index = 1; index <= files; ++index) {
    std::string path = directory + "/" + FileName(shape.naming, index);
    std::ofstream file(path, std::ios::binary);
    if (options.archives && IsZipName(shape.naming) && !AlreadyListed(index)) {
      // The description file first in half of them and last in the others, so that the
      // search for its name reads the whole archive as often as it stops at the start.
      std::pair<std::string, std::string> diz = {
          "FILE_ID.DIZ", "Benchmark archive " + std::to_string(index) + " of " + shape.name +
                             "\r\nA game, a tool or a text\r\n"};
      std::pair<std::string, std::string> payload = {"PAYLOAD.BIN",
                                                     Payload(index, ArchivePayloadSize(index))};
      file << (index / 10 % 2 == 0 ? ZipOf({diz, payload}) : ZipOf({payload, diz}));
      archive_list << path << "\n";
    } else {
      file << std::string(ContentSize(index), 'x');
    }
  }
  // Only now, with the directory complete: the engine gives a long name the short name that
  // its directory makes unique, and the key must match it exactly.
  for (int index = 1; index <= files; ++index) {
    if (!AlreadyListed(index)) continue;
    std::string path = directory + "/" + FileName(shape.naming, index);
    std::string short_path = marlwick::GetShortPath(env, path);
    std::string key = short_path.substr(short_path.find_last_of("/\\") + 1);
    if (key.empty()) throw std::runtime_error("no short name for " + path);
    marlwick::FileRecord record =
        MakeFileRecord(key, "Benchmark file " + std::to_string(index) + " of " + shape.name);
    record.SetText(FileRecordLayout::kUploader, "Sysop");
    record.SetText(FileRecordLayout::kDbName, shape.name);
    record.SetInt(FileRecordLayout::kFileSize, ContentSize(index));
    entries.push_back({record, Description(shape.name, index)});
  }
  board.WriteFileDatabase(shape.name, std::move(entries));
}

void WriteBoard(const std::string& drive, int files, const std::vector<std::string>& arguments) {
  Options options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--archives") {
      options.archives = true;
    } else if (arguments[i] == "--databases" && i + 1 < arguments.size()) {
      options.databases = std::atoi(arguments[++i].c_str());
      if (options.databases < 1 || options.databases > kMostDatabases) {
        throw std::runtime_error("--databases takes 1 to 100");
      }
    } else {
      throw std::runtime_error("unknown option " + arguments[i]);
    }
  }
  std::filesystem::create_directories(drive + "/BBS");
  BoardWriter board(drive + "/BBS", "C:\\BBS");
  board.WriteEmptyBoard();
  board.WriteGroups({MakeGroup("F", "A"), MakeGroup("F", "B")});
  std::vector<marlwick::DatabaseRecord> databases;
  for (int number = 1; number <= options.databases; ++number) {
    DatabaseShape shape = Shape(number);
    std::string board_dir = shape.directory;
    for (char& c : board_dir) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
    databases.push_back(
        MakeDatabase(shape.name, board.BoardPath(board_dir), number <= kDatabases / 2 ? "A" : "B"));
  }
  board.WriteDatabases(databases);
  board.WriteUsers({MakeUser("Sysop")});
  board.WriteSeqNum(0);
  board.WriteStatistics(0, 0);
  if (options.archives) {
    board.WriteFile(BoardDir::kHome, "ARCS.CFG",
                    "504B\r\nZIP\r\n-\r\nunzip -o -j -C -qq %1 %2 -d %3\r\n-\r\n-\r\nREM\r\n");
  }
  std::ofstream archive_list(drive + "/new-archives.txt");
  for (int number = 1; number <= options.databases; ++number) {
    WriteDatabase(board, Shape(number), files, options, archive_list);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return marlwick::testing_support::BoardMakerMain(argc, argv, "make_sync_board",
                                                   "[--archives] [--databases N]", WriteBoard);
}
