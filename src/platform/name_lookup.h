#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text_encoding.h"

namespace marlwick {

// How a board name finds its entry among the entries of one directory, as Windows matches
// names: the name stored exactly so, else the first in byte order that equals it without
// regard to case, else the one whose short name equals it without regard to case. `Entry`
// has a `name` and a `short_name`; the entries are kept by the caller in byte order of names.
template <typename Entry>
class NameLookup {
 public:
  NameLookup() = default;
  explicit NameLookup(const std::vector<Entry>& entries) {
    // The entries come in byte order, so the first one kept for a key is the first in byte
    // order.
    for (size_t i = 0; i < entries.size(); ++i) {
      by_upper_name_.emplace(UpperCase(entries[i].name), i);
      by_upper_short_name_.emplace(UpperCase(entries[i].short_name), i);
    }
  }

  // The entry stored exactly under `name`, by a binary search.
  static const Entry* Exact(const std::vector<Entry>& entries, const std::string& name) {
    auto it = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const Entry& entry, const std::string& wanted) { return entry.name < wanted; });
    return it != entries.end() && it->name == name ? &*it : nullptr;
  }

  // The entry `name` denotes, nullptr for none.
  const Entry* Find(const std::vector<Entry>& entries, const std::string& name) const {
    if (const Entry* exact = Exact(entries, name)) return exact;
    std::string upper = UpperCase(name);
    for (const auto* index : {&by_upper_name_, &by_upper_short_name_}) {
      if (auto it = index->find(upper); it != index->end()) return &entries[it->second];
    }
    return nullptr;
  }

 private:
  std::unordered_map<std::string, size_t> by_upper_name_;
  std::unordered_map<std::string, size_t> by_upper_short_name_;
};

}  // namespace marlwick
