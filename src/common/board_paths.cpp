/*
 * Joins a trimmed board directory and a file name with a backslash; a blank directory gives "".
 */
#include "common/board_paths.h"

#include "common/text.h"

namespace marlwick {

std::string BoardFilePath(std::string_view directory, std::string_view name) {
  std::string trimmed = Trim(directory);
  if (trimmed.empty()) return "";
  return trimmed + "\\" + std::string(name);
}

}  // namespace marlwick
