/*
 * Tests pure name and path rules. These are which names are their own 8.3 short name, how
 * ShortNameAlias builds an alias from base, extension, a hash and a bump count, wildcard matching,
 * which names a board can address, and when a board path is absolute. It also covers how
 * PathIsUnder splits a path from its directory and how AssignMissingShortNames fills short names
 * on a volume that lists none.
 */
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/short_names.h"

namespace marlwick {
namespace {

// A short name has a base of one to eight characters and at most one dot followed by one to three
// characters, drawn from letters, digits and the listed punctuation. Lower case is accepted;
// spaces, "+", a second dot, a trailing dot and non-ASCII bytes are not.
TEST(ShortNameTest, ValidNamesAreTheirOwn) {
  for (const char* name :
       {"GAME.ZIP", "readme.txt", "A", "12345678.123", "$%'-_@~`.!()", "{}^#&"}) {
    EXPECT_TRUE(IsShortName(name)) << name;
  }
  for (const char* name : {"", ".ZIP", "123456789", "A.1234", "A.", "A B.ZIP", "A.B.C", "A+B",
                           "MY HOLIDAY.ZIP", "caf\xC3\xA9.txt"}) {
    EXPECT_FALSE(IsShortName(name)) << name;
  }
}

// The alias is up to two cleaned upper-case base characters, "~", five characters, then "." and up
// to three cleaned extension characters. For example, "x+y" loses "+" to give base "XY" with no
// dot, and ".bashrc" has an empty base, so it becomes "_" with extension "BAS".
TEST(ShortNameTest, AliasHasTheDocumentedForm) {
  struct Case {
    const char* name;
    const char* form;
  } cases[] = {
      {"My Holiday Photos.zip", "MY~[0-9A-Z]{5}\\.ZIP"},
      {"a.tar.gz", "AT~[0-9A-Z]{5}\\.GZ"},  // base is everything before the last dot
      {".bashrc", "_~[0-9A-Z]{5}\\.BAS"},   // empty base becomes "_"
      {"x+y", "XY~[0-9A-Z]{5}"},            // no extension, no dot
      {"q.+++", "Q~[0-9A-Z]{5}"},           // extension cleaned to nothing
      {"verylongname.jpeg", "VE~[0-9A-Z]{5}\\.JPE"},
  };
  for (const Case& c : cases) {
    std::string alias = ShortNameAlias(c.name, 0);
    EXPECT_TRUE(std::regex_match(alias, std::regex(c.form))) << c.name << " -> " << alias;
    EXPECT_TRUE(IsShortName(alias)) << alias;
  }
}

// The same name and bump always give the same alias, and a different bump gives a different one.
TEST(ShortNameTest, AliasIsStableAndBumpsChangeIt) {
  EXPECT_EQ(ShortNameAlias("My Holiday Photos.zip", 0), ShortNameAlias("My Holiday Photos.zip", 0));
  EXPECT_NE(ShortNameAlias("My Holiday Photos.zip", 0), ShortNameAlias("My Holiday Photos.zip", 1));
  // The hash reads the name as stored, so names differing only in case get different hashes.
  EXPECT_NE(ShortNameAlias("long name.zip", 0), ShortNameAlias("LONG NAME.zip", 0));
}

// Recomputes the suffix independently. 64-bit FNV-1a runs over the bytes of "a b", the result is
// reduced modulo 32^5 = 33554432 and written as five base-32 digits from the alphabet, and the
// space is dropped to give prefix "AB".
TEST(ShortNameTest, HashIsFnv1aOverTheStoredBytes) {
  // 64-bit FNV-1a, reduced modulo 32^5, most significant digit first, no I, L, O or U.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : std::string("a b")) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  uint64_t value = hash % (32ull * 32 * 32 * 32 * 32);
  const char* alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  std::string digits(5, '0');
  // Fills from the last position, dividing by 32 each step, so digits[0] ends up as the most
  // significant digit.
  for (int i = 4; i >= 0; --i, value /= 32) digits[i] = alphabet[value % 32];
  EXPECT_EQ(ShortNameAlias("a b", 0), "AB~" + digits);
}

// "*.*" matches a name without a dot, matching ignores case, "?" needs exactly one character, and
// the pattern must cover the whole name, so "*.DAT" rejects "X.DAT.BAK".
TEST(WildcardTest, MatchesLikeWindows) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "GAME.ZIP", true},
      {"*.*", "README", true},
      {"*.ZIP", "game.zip", true},
      {"*.ZIP", "game.zipx", false},
      {"G?ME.*", "GAME.ZIP", true},
      {"G?ME.*", "GME.ZIP", false},
      {"*", "", true},
      {"FILES.BBS", "files.bbs", true},
      {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxBxx", false},
      {"*.DAT", "X.DAT.BAK", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// The name holds no "b", so the pattern cannot match; checking all splits of the eight stars over
// 5000 characters would take very long, so this bounds the running time.
TEST(WildcardTest, HostileNameDoesNotExplode) {
  std::string name(5000, 'a');
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*b", name));
}

// UTF-8 bytes and inner spaces are allowed; a backslash, leading or trailing space, tab, DEL or an
// empty name is rejected.
TEST(AddressableNameTest, RejectsWhatTheBoardCannotName) {
  EXPECT_TRUE(IsAddressableName("GAME.ZIP"));
  EXPECT_TRUE(IsAddressableName("caf\xC3\xA9 menu.txt"));
  for (const char* name : {"a\\b", " lead", "trail ", "tab\there", "del\x7F", ""}) {
    EXPECT_FALSE(IsAddressableName(name)) << name;
  }
}

// Absolute means a letter drive with a separator of either kind, a "/" root, or a leading double
// backslash. Drive-relative "C:FILES", a single leading backslash, a digit drive and a drive after
// the first component are rejected.
TEST(BoardPathTest, AbsoluteWhenItNamesItsRoot) {
  for (const char* path : {"C:\\BBS\\FILES", "d:\\", "C:/BBS/FILES", "c:/bbs/files", "/srv/bbs",
                           "\\\\SERVER\\C:\\X"}) {
    EXPECT_TRUE(IsAbsoluteBoardPath(path)) << path;
  }
  for (const char* path :
       {"FILES\\UPLOADS", "C:FILES", "", ".\\X", "\\FILES", "FILES\\C:\\X", "1:\\X"}) {
    EXPECT_FALSE(IsAbsoluteBoardPath(path)) << path;
  }
}

// The directory may end with a separator or not. rest keeps the path's own leading separator and
// is empty when path equals directory. "TEMPORARY" is not under "TEMP", because the match must end
// at a component boundary. Under "/" the rest has no leading slash, and an empty directory
// contains nothing.
TEST(BoardPathTest, PathIsUnderItsDirectoryWrittenEitherWay) {
  struct Case {
    const char* path;
    const char* directory;
    bool under;
    const char* rest;
  } cases[] = {
      {"/srv/bbs/TEMP/A.MOV", "/srv/bbs/TEMP", true, "/A.MOV"},
      {"/srv/bbs/TEMP/A.MOV", "/srv/bbs/TEMP/", true, "/A.MOV"},
      {"C:\\BBS\\TEMP\\A.MOV", "C:\\BBS\\TEMP\\", true, "\\A.MOV"},
      {"/srv/bbs/TEMP", "/srv/bbs/TEMP", true, ""},
      {"/srv/bbs/TEMPORARY/A", "/srv/bbs/TEMP", false, ""},
      {"/srv/bbs/A", "/", true, "srv/bbs/A"},
      {"/srv/bbs/A", "", false, ""},
  };
  for (const Case& c : cases) {
    std::string rest;
    EXPECT_EQ(PathIsUnder(c.path, c.directory, &rest), c.under) << c.path << " in " << c.directory;
    if (c.under) {
      EXPECT_EQ(rest, c.rest) << c.path << " in " << c.directory;
    }
  }
}

TEST(ShortNamesTest, AVolumeWithoutShortNamesGetsTheAliasRule) {
  // As a volume with 8.3 names switched off lists them: no alternate names at all, except
  // where one is given to show that a real short name is never taken twice.
  std::string long_name = "My Holiday Photos.zip";
  // Bump 0 is the alias a long name gets when nothing else holds it; in the cases where it is
  // taken, the long name must get bump 1.
  std::string alias = ShortNameAlias(long_name, 0);
  struct Case {
    const char* what;
    std::vector<DirEntry> entries;
    std::vector<std::string> expected;
  } cases[] = {
      {"an 8.3 name is its own", {{"GAME.ZIP", "", {}}}, {"GAME.ZIP"}},
      {"a long name gets its alias", {{long_name, "", {}}}, {alias}},
      {"an 8.3 name that is the alias keeps it",
       {{alias, "", {}}, {long_name, "", {}}},
       {alias, ShortNameAlias(long_name, 1)}},
      {"a real short name is never handed out again",
       {{"Another.zip", alias, {}}, {long_name, "", {}}},
       {alias, ShortNameAlias(long_name, 1)}},
  };
  // Taken by reference because AssignMissingShortNames edits the entries in place. In the last
  // case, "Another.zip" keeps its given short name, and that pushes the long name to bump 1.
  for (Case& c : cases) {
    AssignMissingShortNames(c.entries);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(c.entries[i].short_name, c.expected[i]) << c.what;
    }
  }
}

}  // namespace
}  // namespace marlwick
