#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace marlwick {

// Gives every entry without a short name one, as a volume without 8.3 names of its own would
// show them: a name that is its own short name keeps it (and no other entry may take it);
// any other gets the first alias, in the entries' order, that no entry holds yet. `Entry` has
// a `name` and a `short_name`.
template <typename Entry>
void AssignMissingShortNames(std::vector<Entry>& entries) {
  bool any_missing = false;
  for (Entry& entry : entries) {
    if (entry.short_name.empty() && IsShortName(entry.name)) entry.short_name = entry.name;
    any_missing = any_missing || entry.short_name.empty();
  }
  if (!any_missing) return;
  std::unordered_set<std::string> taken;
  taken.reserve(entries.size());
  for (const Entry& entry : entries) {
    if (!entry.short_name.empty()) taken.insert(UpperCase(entry.short_name));
  }
  for (Entry& entry : entries) {
    if (!entry.short_name.empty()) continue;
    int bumps = 0;
    std::string alias = ShortNameAlias(entry.name, bumps);
    while (taken.count(alias) != 0) alias = ShortNameAlias(entry.name, ++bumps);
    taken.insert(alias);
    entry.short_name = std::move(alias);
  }
}

}  // namespace marlwick
