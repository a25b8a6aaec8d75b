#pragma once

#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/win32/windows_api.h"

namespace marlwick::win32 {

// The directory part of a path, its separator included ("" when it has none), and the rest.
std::string DirectoryPart(const std::string& path);
std::string NamePart(const std::string& path);

// A file's change stamp from its size and last write time (100 ns steps): a write moves one
// of them. The same rule for a search's data and an open handle's.
uint64_t ChangeStamp(uint64_t size, const FILETIME& last_write);

FileAttributes AttributesFromFindData(const WIN32_FIND_DATAA& data);

// Every entry of `directory` (written with its trailing separator, or "" for the current one)
// but "." and "..", in byte order of names, each with its short name.
Status ListDirectory(const std::string& directory, std::vector<DirEntry>* entries);

// The entries that the last component of `pattern` admits, matched against their names and
// short names without regard to case, in byte order of names.
Status FindMatching(const std::string& pattern, std::vector<DirEntry>* entries);

// The path with its last component replaced by the stored name of the entry whose generated
// alias it is, when the file system itself does not know it; the path unchanged otherwise.
std::string ResolveAlias(const std::string& path);

}  // namespace marlwick::win32
