#include "shell/command_line.h"

#include <iterator>
#include <vector>

#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

bool IsDecimalNumber(const std::string& text, bool* non_zero) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false, point = false;
  *non_zero = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (c != '0') *non_zero = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

}  // namespace

std::string GetCommandLineParam(const std::string& command_line, const std::string& name,
                                bool first_word_only) {
  std::string result;
  std::string wanted = UpperCase(Trim(name));
  if (!wanted.empty() && wanted[0] == '/') wanted.erase(0, 1);
  std::vector<std::string> pieces;
  SplitString(" /", " " + Trim(command_line), pieces);
  std::vector<std::string> parts;
  for (const std::string& raw : pieces) {
    std::string piece = Trim(raw);
    if (piece.empty()) continue;
    SplitString("=", piece, parts, 2, 2);
    if (UpperCase(parts[0]) != wanted) continue;
    result = Trim(parts[1]);
    if (result.empty()) result = "1";
    break;
  }
  result = ReplaceText(result, "\"", "");
  if (first_word_only) result = Trim(result.substr(0, result.find(' ')));
  return result;
}

bool ParamToBool(const std::string& value) {
  std::string text = Trim(value);
  if (UpperCase(text) == "TRUE") return true;
  bool non_zero = false;
  return IsDecimalNumber(text, &non_zero) && non_zero;
}

std::string CommandLineHelpText() {
  static constexpr const char* kLines[] = {
      "/DELOFFLINE or /DO - Delete any offline files",
      "/FILENAMEDESC or /FND - Use filename as description if none found",
      "/FILESBBS or /FBBS - Use FILES.BBS for descriptions is available",
      "/HATCH or /H - Hatch networked files",
      "/IMPORTDESC or /ID - Attempt to import file description",
      "/QUIET or /Q - Run in quiet mode",
      "/SCANCDROMS or /SCD - Include CD-ROM databases in the scan",
      "/VERSION or /VER - Version information",
      "/? - Help",
      "",
      "If a parameter is ommitted, then the default value is used.",
      "If a parameter is given with no value then it defaults to TRUE.",
      "You can give a parameter a boolean value to toggle it on or off.",
      "Example: /DO=0 or /DO=FALSE or /DO=OFF or /DO=NO",
  };
  std::string text = kLines[0];
  for (size_t i = 1; i < std::size(kLines); ++i) text += std::string(kCrLf) + kLines[i];
  return text;
}

}  // namespace marlwick
