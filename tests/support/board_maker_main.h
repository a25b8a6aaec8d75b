#pragma once

#include <functional>
#include <string>

namespace marlwick::testing_support {

// The main of a program that lays out a board of generated databases for benchmarks and
// checks: `name DRIVE_C_DIRECTORY FILES_PER_DATABASE`. `write` gets the directory made
// absolute and the number of files; its failure is printed and ends the program with 1.
int BoardMakerMain(int argc, char** argv, const std::string& name,
                   const std::function<void(const std::string& drive, int files)>& write);

}  // namespace marlwick::testing_support
