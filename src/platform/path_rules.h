#pragma once

#include <string>
#include <string_view>

namespace marlwick {

// True when the name is its own 8.3 short name: 1 to 8 characters, optionally a dot and 1 to
// 3 more, each an ASCII letter, a digit or one of $%'-_@~`!(){}^#&.
bool IsShortName(std::string_view name);

// The generated 8.3 alias of a long name: two characters of the cleaned base, "~", five
// characters of a hash and the cleaned extension. `bumps` extra 0x01 bytes are appended to
// the hash input; a directory uses them to separate colliding aliases.
std::string ShortNameAlias(std::string_view name, int bumps);

// Matches a search pattern with "*" and "?" against a name, ignoring ASCII letter case.
// A pattern ending in ".*" also admits names without a dot, as "*.*" admits every name.
bool WildcardMatch(std::string_view pattern, std::string_view name);
// True for the patterns that WildcardMatch lets every name through ("*", "*.*").
bool MatchesEveryName(std::string_view pattern);

// True when the board can address the name: no backslash, no leading or trailing space, no
// control character.
bool IsAddressableName(std::string_view name);

bool HasWildcards(std::string_view path);

// `name` joined to `directory` in the directory's own kind of separator (a backslash when it
// holds one, else "/"), as the directory was written.
std::string JoinAsWritten(const std::string& directory, std::string_view name);

// "\\" and "/" both separate a board path's components.
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
// Where a path's last component begins, less one: the last separator's index, npos for none.
size_t LastSeparator(std::string_view path);
// True when `path` is `directory` or lies in it, the directory written with or without its
// last separator (both as the same layer gave them); `rest` gets what follows the directory,
// from its separator on ("" for the directory itself).
bool PathIsUnder(std::string_view path, std::string_view directory, std::string* rest);
// A root and nothing more: "/", "\\", "C:\\" or "C:/"; without its separator "C:" names the
// drive's current directory.
bool IsBoardRoot(std::string_view path);

// True when a board path names its own root: a drive letter, a colon and a separator ("C:\"
// or "C:/", either case), a share ("\\\\SERVER"), or a leading "/". Any other lies under the
// home directory.
bool IsAbsoluteBoardPath(std::string_view path);

}  // namespace marlwick
