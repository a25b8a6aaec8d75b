// The floor of a synchronisation: the least work any run must do on a board. It reads every
// record file and description store once and lists every database directory (names and
// entry types only), in one process like the program itself, with plain system calls. With
// --stat it also asks each listed entry's size and times, as a run must to refresh the sizes
// its records carry. With --read-list FILE it also reads whole every file that FILE lists, one
// path a line: the new archives whose descriptions a run reads.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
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
  int first = 1;
  bool stat_each = false;
  std::string read_list;
  for (; first < argc; ++first) {
    std::string option = argv[first];
    if (option == "--stat") {
      stat_each = true;
    } else if (option == "--read-list" && first + 1 < argc) {
      read_list = argv[++first];
    } else {
      break;
    }
  }
  if (argc - first < 2) {
    std::cerr << "usage: " << argv[0]
              << " [--stat] [--read-list FILE] RECORD_DIRECTORY DATABASE_DIRECTORY...\n";
    return 2;
  }
  uint64_t bytes = 0;
  if (!read_list.empty()) {
    std::ifstream list(read_list);
    for (std::string path; std::getline(list, path);) bytes += ReadWhole(path);
  }
  for (const dirent& entry : List(argv[first])) {
    if (entry.d_type == DT_REG) bytes += ReadWhole(std::string(argv[first]) + "/" + entry.d_name);
  }
  uint64_t files = 0;
  uint64_t sizes = 0;
  for (int i = first + 1; i < argc; ++i) {
    int directory = stat_each ? open(argv[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    for (const dirent& entry : List(argv[i])) {
      if (directory >= 0 && entry.d_name[0] != '.') {
        struct stat st {};
        if (fstatat(directory, entry.d_name, &st, 0) == 0)
          sizes += static_cast<uint64_t>(st.st_size);
      }
      if (entry.d_type == DT_REG) ++files;
    }
    if (directory >= 0) close(directory);
  }
  std::cout << bytes << " bytes read, " << files << " files listed, " << sizes
            << " bytes in their sizes\n";
  return 0;
}
