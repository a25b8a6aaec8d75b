// The floor of a synchronisation: the least work any run must do on a board. It reads every
// record file and description store once and lists every database directory (names and
// entry types only), in one process like the program itself, with plain system calls.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

uint64_t ReadWhole(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  static char buffer[64 * 1024];
  uint64_t total = 0;
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) total += static_cast<uint64_t>(got);
  close(fd);
  return total;
}

// The entries of a directory, as a directory listing gets them.
std::vector<dirent> List(const std::string& directory) {
  std::vector<dirent> entries;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return entries;
  while (const dirent* entry = readdir(dir)) entries.push_back(*entry);
  closedir(dir);
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: " << argv[0] << " RECORD_DIRECTORY DATABASE_DIRECTORY...\n";
    return 2;
  }
  uint64_t bytes = 0;
  for (const dirent& entry : List(argv[1])) {
    if (entry.d_type == DT_REG) bytes += ReadWhole(std::string(argv[1]) + "/" + entry.d_name);
  }
  uint64_t files = 0;
  for (int i = 2; i < argc; ++i) {
    for (const dirent& entry : List(argv[i])) {
      if (entry.d_type == DT_REG) ++files;
    }
  }
  std::cout << bytes << " bytes read, " << files << " files listed\n";
  return 0;
}
