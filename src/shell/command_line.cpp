/*
 * Reads "/" switches from a command line, turns their values into booleans, and builds the help
 * text. Pieces splits the line once for both GetCommandLineParam and WrittenSwitches, so a lookup
 * and a message about a switch always see the same pieces.
 */
#include "shell/command_line.h"

#include <iterator>
#include <vector>

#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

// Accepts an optional sign, digits and at most one point, and needs at least one digit: "-0.0"
// passes with non_zero false, "." and "1.2.3" fail.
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

// The pieces between " /" with their name and value split at the first "=". Because of the
// space put in front, a line that starts with "/" gives an empty first piece, which is
// skipped, and text before the first switch counts as a piece of its own.
struct Piece {
  std::string name;  // upper case
  std::string value;
  std::string text;  // trimmed, without its "/"
};

std::vector<Piece> Pieces(const std::string& command_line) {
  std::vector<std::string> raw_pieces;
  // With the space put in front, "/DO=0 /Q" becomes " /DO=0 /Q" and splits into "", "DO=0" and
  // "Q".
  SplitString(" /", " " + Trim(command_line), raw_pieces);
  std::vector<Piece> pieces;
  std::vector<std::string> parts;
  for (const std::string& raw : raw_pieces) {
    std::string text = Trim(raw);
    if (text.empty()) continue;
    SplitString("=", text, parts, 2, 2);
    // Only the name is upper-cased; the value keeps its case.
    pieces.push_back({UpperCase(parts[0]), parts[1], text});
  }
  return pieces;
}

}  // namespace

std::string GetCommandLineParam(const std::string& command_line, const std::string& name,
                                bool first_word_only) {
  std::string result;
  std::string wanted = UpperCase(Trim(name));
  if (!wanted.empty() && wanted[0] == '/') wanted.erase(0, 1);
  for (const Piece& piece : Pieces(command_line)) {
    if (piece.name != wanted) continue;
    result = Trim(piece.value);
    // "/Q" and "/Q=" both give "1", which ParamToBool reads as true.
    if (result.empty()) result = "1";
    break;
  }
  // Quotes are removed after the lookup, so a switch whose value is only quotes gives "".
  result = ReplaceText(result, "\"", "");
  if (first_word_only) result = Trim(result.substr(0, result.find(' ')));
  return result;
}

std::vector<WrittenSwitch> WrittenSwitches(const std::string& command_line) {
  std::vector<WrittenSwitch> written;
  bool first = true;
  std::string line = Trim(command_line);
  for (const Piece& piece : Pieces(line)) {
    // Only a line that starts with a word rather than a switch has a first piece without "/".
    bool slashed = !(first && !line.empty() && line[0] != '/');
    written.push_back({piece.name, (slashed ? "/" : "") + piece.text});
    first = false;
  }
  return written;
}

bool ParamToBool(const std::string& value) {
  std::string text = Trim(value);
  if (UpperCase(text) == "TRUE") return true;
  bool non_zero = false;
  // A number counts only when some digit is non-zero, so "0", "0.0" and "-0" read as false.
  return IsDecimalNumber(text, &non_zero) && non_zero;
}

bool ParamReadsPlainly(const std::string& value) {
  std::string text = UpperCase(Trim(value));
  bool non_zero = false;
  return IsDecimalNumber(text, &non_zero) || text == "TRUE" || text == "FALSE" || text == "OFF" ||
         text == "NO";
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
  // Lines are joined with CR LF between them, so the text ends without a line break.
  for (size_t i = 1; i < std::size(kLines); ++i) text += std::string(kCrLf) + kLines[i];
  return text;
}

}  // namespace marlwick
