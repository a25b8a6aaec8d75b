/*
 * Board path rules: which names are their own 8.3 short names, how a long name's alias is built,
 * case-blind wildcard matching, and tests and joins on paths that take either "\\" or "/" as a
 * separator. IsShortNameChar is the single character rule behind both the short-name test and
 * alias cleaning. WildcardMatch runs MatchFrom and may run it a second time without a trailing
 * ".*".
 */
#include "platform/path_rules.h"

#include <cstdint>

#include "platform/ascii_case.h"
#include "platform/fnv1a.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

// Any byte outside ASCII falls to default and is rejected, so a non-ASCII name is never its own
// short name.
bool IsShortNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '$':
    case '%':
    case '\'':
    case '-':
    case '_':
    case '@':
    case '~':
    case '`':
    case '!':
    case '(':
    case ')':
    case '{':
    case '}':
    case '^':
    case '#':
    case '&':
      return true;
    default:
      return false;
  }
}

// Upper-cases first, then drops what a short name cannot hold: "my file+1" becomes "MYFILE1".
std::string CleanForAlias(std::string_view text) {
  std::string out;
  for (char c : UpperCase(text)) {
    if (IsShortNameChar(c)) out += c;
  }
  return out;
}

bool AllShortNameChars(std::string_view text) {
  for (char c : text) {
    if (!IsShortNameChar(c)) return false;
  }
  return true;
}

bool MatchFrom(std::string_view pattern, std::string_view name) {
  // Iterative matcher with one backtrack point for the latest "*": linear in practice and
  // never exponential on hostile names.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || AsciiUpper(static_cast<unsigned char>(pattern[p])) ==
                                  AsciiUpper(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool IsShortName(std::string_view name) {
  // Splits at the first dot; a second dot lands in the extension and fails there, since '.' is not
  // a short-name character.
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !AllShortNameChars(base)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  return !ext.empty() && ext.size() <= 3 && AllShortNameChars(ext);
}

std::string ShortNameAlias(std::string_view name, int bumps) {
  // Splits at the last dot instead, so "a.b.txt" keeps "TXT" as its extension; with no dot the
  // whole name is the base.
  size_t dot = name.rfind('.');
  std::string base = CleanForAlias(name.substr(0, dot));
  std::string ext = dot == std::string_view::npos ? "" : CleanForAlias(name.substr(dot + 1));

  Fnv1a hash;
  // The raw name is hashed, not the cleaned one, so names that clean alike still differ in their
  // digits.
  for (char c : name) hash.Add(static_cast<unsigned char>(c));
  for (int i = 0; i < bumps; ++i) hash.Add(0x01);

  static constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  // Reduced to five base-32 digits, most significant first: a value of 33 gives "00011".
  uint64_t value = hash.value() % (32ull * 32 * 32 * 32 * 32);
  std::string digits(5, '0');
  for (int i = 4; i >= 0; --i) {
    digits[i] = kAlphabet[value % 32];
    value /= 32;
  }

  std::string alias;
  alias.reserve(12);
  // At most 2 + 1 + 5 + 1 + 3 = 12 characters, matching the reserve; "_" stands in when cleaning
  // leaves no base.
  alias.append(base.empty() ? std::string_view("_") : std::string_view(base).substr(0, 2));
  alias.push_back('~');
  alias.append(digits);
  if (!ext.empty()) {
    alias.push_back('.');
    alias.append(std::string_view(ext).substr(0, 3));
  }
  return alias;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (MatchFrom(pattern, name)) return true;
  // "*.*" fails against "README" on the first pass, then matches as "*".
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

bool MatchesEveryName(std::string_view pattern) { return pattern == "*" || pattern == "*.*"; }

bool IsAddressableName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\' || (u >= 1 && u <= 31) || u == 127) return false;
  }
  return true;
}

bool HasWildcards(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

bool PathIsUnder(std::string_view path, std::string_view directory, std::string* rest) {
  while (directory.size() > 1 && IsPathSeparator(directory.back())) directory.remove_suffix(1);
  if (directory.empty() || path.substr(0, directory.size()) != directory) return false;
  // The prefix must end at a separator, so "/home/ab" is not under "/home/a".
  if (path.size() > directory.size() && !IsPathSeparator(path[directory.size()]) &&
      !IsPathSeparator(directory.back())) {
    return false;
  }
  *rest = std::string(path.substr(directory.size()));
  return true;
}

bool IsBoardRoot(std::string_view path) {
  if (path.size() == 1) return IsPathSeparator(path[0]);
  return path.size() == 3 && IsAsciiLetter(path[0]) && path[1] == ':' && IsPathSeparator(path[2]);
}

bool IsAbsoluteBoardPath(std::string_view path) {
  bool drive =
      path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && IsPathSeparator(path[2]);
  bool share = path.substr(0, 2) == "\\\\";
  return drive || share || (!path.empty() && path[0] == '/');
}

std::string JoinAsWritten(const std::string& directory, std::string_view name) {
  char separator = directory.find('\\') != std::string::npos ? '\\' : '/';
  std::string path = directory;
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += separator;
  path.append(name);
  return path;
}

}  // namespace marlwick
