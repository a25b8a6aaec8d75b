#pragma once

#include <string>
#include <string_view>

namespace marlwick {

// Upper and lower case as this system maps them. On POSIX only the ASCII letters change, so
// UTF-8 names and texts are never damaged.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace marlwick
