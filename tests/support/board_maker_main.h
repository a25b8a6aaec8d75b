#pragma once

#include <functional>
#include <string>
#include <vector>

namespace marlwick::testing_support {

// The main of a program that lays out a board of generated databases for benchmarks and
// checks: `name DRIVE_C_DIRECTORY FILES_PER_DATABASE`. `write` gets the directory made
// absolute and the number of files; its failure is printed and ends the program with 1.
int BoardMakerMain(int argc, char** argv, const std::string& name,
                   const std::function<void(const std::string& drive, int files)>& write);

// The same with options after the two arguments (`name DRIVE FILES [OPTION]...`), which
// `write` gets as they were written.
int BoardMakerMain(int argc, char** argv, const std::string& name, const std::string& options_usage,
                   const std::function<void(const std::string& drive, int files,
                                            const std::vector<std::string>& options)>& write);

}  // namespace marlwick::testing_support
