#include "platform/name_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace marlwick {
namespace {

struct Entry {
  std::string name;
  std::string short_name;  // "" when the name is its own
};

// The rule written out plainly: exact, else the first in byte order by name without regard
// to case, else the first by short name without regard to case.
const Entry* FindByRule(const std::vector<Entry>& entries, const std::string& wanted) {
  for (const Entry& e : entries) {
    if (e.name == wanted) return &e;
  }
  for (const Entry& e : entries) {
    if (UpperCase(e.name) == UpperCase(wanted)) return &e;
  }
  for (const Entry& e : entries) {
    const std::string& short_name = e.short_name.empty() ? e.name : e.short_name;
    if (UpperCase(short_name) == UpperCase(wanted)) return &e;
  }
  return nullptr;
}

// Many names that differ only in case, short names that are other entries' names, and a
// directory large enough for the table to probe past collisions and wrap around.
TEST(NameLookupTest, AgreesWithTheRuleOnACrowdedDirectory) {
  std::vector<Entry> entries;
  // No part is all capitals, so an upper-case query is never stored exactly and must choose
  // among several names that equal it without regard to case.
  const std::vector<std::string> parts = {"ab", "Ab", "aB", "_", "~1", ".z"};
  for (const std::string& x : parts) {
    for (const std::string& y : parts) {
      for (const std::string& z : parts) entries.push_back({x + y + z, ""});
    }
  }
  for (int i = 0; i < 1500; ++i) entries.push_back({"long name " + std::to_string(i), ""});
  for (size_t i = 0; i < entries.size(); i += 7) {
    // Every seventh gets another entry's name, in other case, as its short name.
    entries[i].short_name = LowerCase(entries[(i * 31 + 5) % entries.size()].name);
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  NameLookup<Entry> lookup(entries);

  std::vector<std::string> wanted = {"", "missing", "LONG NAME 77", "long name 1499", "AB_"};
  for (const Entry& e : entries) {
    wanted.push_back(e.name);
    wanted.push_back(UpperCase(e.name));
    wanted.push_back(LowerCase(e.name));
    if (!e.short_name.empty()) wanted.push_back(UpperCase(e.short_name));
  }
  for (const std::string& w : wanted) {
    ASSERT_EQ(lookup.Find(entries, w), FindByRule(entries, w)) << "'" << w << "'";
  }
}

TEST(NameLookupTest, EmptyDirectoryFindsNothing) {
  std::vector<Entry> none;
  EXPECT_EQ(NameLookup<Entry>(none).Find(none, "A.ZIP"), nullptr);
  EXPECT_EQ(NameLookup<Entry>().Find(none, "A.ZIP"), nullptr);
}

}  // namespace
}  // namespace marlwick
