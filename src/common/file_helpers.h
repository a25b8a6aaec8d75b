#pragma once

#include <string>
#include <string_view>

#include "platform/env.h"

namespace marlwick {

// File helpers over the operating-system layer. Each trims spaces from its path arguments,
// traps its own failures without logging, and returns the failure result named below.

// A file (not a directory) by that name exists; hidden, system and read-only files count.
// A path with "*" or "?" (or `force_search`) searches for an ordinary file instead.
// False on failure.
bool FileExists(Env& env, const std::string& path, bool force_search = false);

// A directory by that name exists; a pattern admits ordinary files and directories alike.
bool DirExists(Env& env, const std::string& path, bool force_search = false);

// Where a database directory stands: there, absent, or out of reach. Only "does not exist"
// counts as absent: a directory that cannot be reached (no permission, an I/O error) keeps
// its database's records.
enum class DirectoryState { kPresent, kAbsent, kUnreachable };
// Why an unreachable directory could not be reached goes to `error` when it is given.
DirectoryState GetDirectoryState(Env& env, const std::string& path, std::string* error = nullptr);

// Creates, or empties, a file this program keeps for itself under a work name (a work copy, a
// marker), made its user's alone (File::MakePrivate); `file` holds it open for writing, or,
// without `file`, it is left empty and closed.
Status CreatePrivateFile(Env& env, const std::string& path, std::unique_ptr<File>* file = nullptr);

// Writes a file this program alone uses (CreatePrivateFile) whole and flushes it to disk, so
// that a swap or a replacement may rely on it; removes it when any step fails.
Status WriteDurably(Env& env, const std::string& path, std::string_view content);

// Creates the file empty (truncating it when `overwrite`); true also when it existed and was
// left alone, false when creating failed. CreateEmptyFileStatus says why.
bool CreateEmptyFile(Env& env, const std::string& path, bool overwrite = true);
Status CreateEmptyFileStatus(Env& env, const std::string& path, bool overwrite);

// Deletes the file, or every ordinary file a pattern matches (hidden and system files stay).
// True when nothing failed, also when nothing matched. DeleteIfPresent says why, for a
// single file: OK when it is gone, also when it was never there.
bool DeleteFileIfExists(Env& env, const std::string& path);
Status DeleteIfPresent(Env& env, const std::string& path);

// Puts the source in place of the target (replaced safely: never half written), then deletes
// the source. False when the source is missing or a step failed.
bool MoveFile(Env& env, const std::string& source, const std::string& target);

// The whole file, opened exclusively: "" when it is missing, empty or held by another
// program.
std::string ReadFileText(Env& env, const std::string& path);

// The part after the last "\" or "/", trimmed; "" when the path ends in a separator.
std::string GetFileNameFromPath(const std::string& path);

// Every component as stored (long names, stored case); "" when one is missing. A path
// relative to the current directory stays relative, so that files of a database directory
// given without a drive get their long names too.
std::string GetLongPath(Env& env, const std::string& path);

// Every component replaced by its 8.3 short name, separators kept; "" when one is missing.
std::string GetShortPath(Env& env, const std::string& path);

// Whether another program holds the file in a way that excludes an open with `mode` ("READ",
// "WRITE" or, for anything else, "READ WRITE"). False for a missing file; true when the
// probe itself fails.
bool IsFileLocked(Env& env, const std::string& path, const std::string& mode = "");
// The probe of IsFileLocked with its cause: OK for a file that can be opened so (or is
// missing), a sharing violation while another program holds it, any other failure (no
// permission, a read-only file system) as the system reported it.
Status ProbeFileLock(Env& env, const std::string& path, const std::string& mode = "");

}  // namespace marlwick
