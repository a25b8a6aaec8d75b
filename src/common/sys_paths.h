#pragma once

#include <string>

namespace marlwick {

// The board's ten system paths, as SYSPATHS.CFG holds them (spaces trimmed on use, not on
// load). Four of them this program does not read; they are kept all the same.
struct SysPathsRecord {
  std::string HomePath;
  std::string Path1;
  std::string DataPath;
  std::string Path3;
  std::string TextPath;
  std::string Path5;
  std::string TempPath;
  std::string FileDbPath;
  std::string Path8;
  std::string ScratchPath;
};

}  // namespace marlwick
