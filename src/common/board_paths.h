#pragma once

#include <string>
#include <string_view>

namespace marlwick {

// The path of a file in one of the board's directories: the directory text with its spaces
// trimmed, "\" and the name. No separator is removed, so "C:\BBS\" gives "C:\BBS\\NAME".
// A blank directory names nothing and gives "": opening fails, creating and deleting do
// nothing (never "\NAME", which on Windows is a drive's root).
std::string BoardFilePath(std::string_view directory, std::string_view name);

}  // namespace marlwick
