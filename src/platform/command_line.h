#pragma once

#include <string>
#include <string_view>

namespace marlwick {

// Quotes a value for the command interpreter that runs batch lines on this system, so that
// whatever the value holds it stays one word and runs nothing: single quotes for /bin/sh,
// caret escapes and doubled percent signs for cmd.exe.
std::string QuoteForInterpreter(std::string_view value);

}  // namespace marlwick
