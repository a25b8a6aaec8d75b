#pragma once

#include <string>
#include <vector>

namespace marlwick {

// The value of switch `name` ("/ID" or "ID") on the command line: the text after "=" with its
// spaces and double quotes removed, "1" for a switch without a value, "" when the switch is
// absent. Names compare without regard to case and must match whole; the first occurrence
// wins. `command_line` is the text that follows the program's path.
std::string GetCommandLineParam(const std::string& command_line, const std::string& name,
                                bool first_word_only = false);

// One switch as the reader above splits the command line: its name, upper case and without
// "/", and its text as written, for messages.
struct WrittenSwitch {
  std::string name;
  std::string text;
};
std::vector<WrittenSwitch> WrittenSwitches(const std::string& command_line);

// A switch value as a boolean: true for a non-zero decimal number (optional sign and fraction)
// and for "true" in any case; false for anything else, "" included.
bool ParamToBool(const std::string& value);

// True when a switch value means what it seems to under ParamToBool: a decimal number, or TRUE,
// FALSE, OFF or NO in any case. Any other word (ON, YES) reads as false.
bool ParamReadsPlainly(const std::string& value);

// The help text, lines joined by CR LF, without a line break after the last.
std::string CommandLineHelpText();
inline constexpr char kCommandLineHelpTitle[] = "Marlwick Command Line Parameters";

}  // namespace marlwick
