#pragma once

#include <vector>

#include "platform/env.h"

namespace marlwick::win32 {

// Env::ReplaceFiles on Windows. Each source is first copied beside its target under a hidden
// name and flushed, so that the burst is nothing but renames within one volume (the work
// copies may lie on another). Windows moves no file that is open, so every live target is then
// opened without sharing and closed again: one that another program holds fails the swap before
// anything moved. The staged copies then replace their targets back to back (MoveFileExA with
// replace and write-through); a rename that fails puts the earlier targets back from second
// names (hard links) where the volume has them. The sources go last.
Status ReplaceWin32Files(const std::vector<FileReplacement>& replacements);

// Removes the staged copies and second names that a killed swap left in `directory` (written
// with its trailing separator); one that is still open stays.
void RemoveSwapLeftovers(const std::string& directory);

}  // namespace marlwick::win32
