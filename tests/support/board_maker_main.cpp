/*
 * Turns a board maker's command line into one call of its writer. The two-argument form accepts
 * exactly three arguments and forwards to the option form with an empty usage tail. The option
 * form checks the count and the file number, makes the directory absolute and normalized, and
 * passes any further arguments through. It returns 2 on a usage error, 1 when the writer throws a
 * std::exception, and 0 otherwise.
 */
#include "support/board_maker_main.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

namespace marlwick::testing_support {

int BoardMakerMain(int argc, char** argv, const std::string& name,
                   const std::function<void(const std::string& drive, int files)>& write) {
  // Extra arguments are rejected here, so a maker without options never sees them.
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " DRIVE_C_DIRECTORY FILES_PER_DATABASE\n";
    return 2;
  }
  return BoardMakerMain(argc, argv, name, "",
                        [&](const std::string& drive, int files, const std::vector<std::string>&) {
                          write(drive, files);
                        });
}

int BoardMakerMain(int argc, char** argv, const std::string& name, const std::string& options_usage,
                   const std::function<void(const std::string& drive, int files,
                                            const std::vector<std::string>& options)>& write) {
  // atoi gives 0 for a non-number, so "abc", "0" and "-5" all end with the usage message.
  if (argc < 3 || std::atoi(argv[2]) <= 0) {
    std::cerr << "usage: " << argv[0] << " DRIVE_C_DIRECTORY FILES_PER_DATABASE"
              << (options_usage.empty() ? "" : " " + options_usage) << "\n";
    return 2;
  }
  try {
    write(std::filesystem::absolute(argv[1]).lexically_normal().string(), std::atoi(argv[2]),
          std::vector<std::string>(argv + 3, argv + argc));
  } catch (const std::exception& failure) {
    std::cerr << name << ": " << failure.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace marlwick::testing_support
