#pragma once

#include <string>

#include "common/run_context.h"
#include "common/sys_paths.h"

namespace marlwick {

inline constexpr char kSysPathsFileName[] = "SYSPATHS.CFG";
inline constexpr size_t kSysPathsRecordSize = 400;

SysPathsRecord DecodeSysPaths(std::string_view image);
std::string EncodeSysPaths(const SysPathsRecord& record);

// Reads SYSPATHS.CFG: from the current directory when `from_current_directory`, otherwise
// from the loaded HomePath. A failure is logged, sets `failed` and gives a blank record.
SysPathsRecord GetSysPathsCfg(RunContext& context, bool from_current_directory, bool& failed);

// A field as the board leaves it unset: spaces, or the zero bytes of a field never filled.
bool IsBlankSysPath(const std::string& value);

// True for the fields a run cannot start without: HomePath, DataPath, TempPath, FileDbPath.
bool RunNeedsSysPath(std::string SysPathsRecord::*field);

// OK when every field a run works in (HomePath, DataPath, TempPath, FileDbPath) names a
// directory; otherwise a failure naming the empty fields: "SYSPATHS.CFG TempPath is empty".
Status CheckRunPaths(const SysPathsRecord& record);

// OK unless the work directory (TempPath) is the database directory (FileDbPath), or the
// scratch directory (ScratchPath) is any other directory the board keeps files in: a run
// deletes a database's work copies, named as its live files, and every file of the scratch
// directory. Directories are the same when their paths on this system are, letters compared
// without regard to case as the board compares names.
Status CheckWorkDirectories(Env& env, const SysPathsRecord& record);

// True when the current directory holds SYSPATHS.CFG: a board's home directory.
bool SysPathsHere(Env& env);

// Loads SysPaths from SYSPATHS.CFG in the current directory. False when the file is missing:
// the program must then end at once, silently.
bool LoadSysPaths(RunContext& context);

}  // namespace marlwick
