#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/fnv1a.h"

namespace marlwick {

// How a board name finds its entry among the entries of one directory, as Windows matches
// names: the name stored exactly so, else the first in byte order that equals it without
// regard to case, else the one whose short name equals it without regard to case. `Entry`
// has a `name` and a `short_name` (empty when the name is its own short name); the entries
// are kept by the caller in byte order of names, and the same entries are given to Find.
//
// The look-up holds only entry numbers in two open-addressed tables, hashed and compared
// without regard to case on the fly: a directory of any size costs two allocations, and a
// look-up none.
template <typename Entry>
class NameLookup {
 public:
  NameLookup() = default;
  explicit NameLookup(const std::vector<Entry>& entries) {
    size_t slots = 16;
    while (slots < entries.size() * 2) slots *= 2;
    by_name_.assign(slots, kNone);
    by_short_name_.assign(slots, kNone);
    // The entries come in byte order, so the first one kept for a key is the first in byte
    // order.
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& entry = entries[i];
      Insert(by_name_, entries, &Entry::name, static_cast<uint32_t>(i));
      // A short name equal to the name is found by the name already, and first.
      if (!entry.short_name.empty() && entry.short_name != entry.name) {
        Insert(by_short_name_, entries, &Entry::short_name, static_cast<uint32_t>(i));
      }
    }
  }

  // The entry stored exactly under `name`, by a binary search.
  static const Entry* Exact(const std::vector<Entry>& entries, std::string_view name) {
    auto it = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const Entry& entry, std::string_view wanted) { return entry.name < wanted; });
    return it != entries.end() && it->name == name ? &*it : nullptr;
  }

  // The entry `name` denotes, nullptr for none.
  const Entry* Find(const std::vector<Entry>& entries, std::string_view name) const {
    if (by_name_.empty()) return Exact(entries, name);
    uint32_t held = by_name_[SlotOf(by_name_, entries, &Entry::name, name)];
    if (held == kNone) {
      // No name equals it without regard to case, so none equals it exactly either.
      return Probe(by_short_name_, entries, &Entry::short_name, name);
    }
    const Entry* first = &entries[held & kNumber];
    // A name that no other shares without regard to case is the only one that can be exact.
    if ((held & kShared) == 0 || first->name == name) return first;
    const Entry* exact = Exact(entries, name);
    return exact != nullptr ? exact : first;
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  // A slot holds an entry's number, with kShared set when later entries have the same key.
  static constexpr uint32_t kShared = 0x80000000u;
  static constexpr uint32_t kNumber = ~kShared;
  using Key = std::string Entry::*;

  static uint64_t FoldedHash(std::string_view text) {
    Fnv1a hash;
    for (char c : text)
      hash.Add(static_cast<unsigned char>(AsciiUpper(static_cast<unsigned char>(c))));
    return hash.value();
  }

  // Linear probing from the key's hash; returns the slot that holds an entry with the key, or
  // the empty slot where it would go.
  static size_t SlotOf(const std::vector<uint32_t>& table, const std::vector<Entry>& entries,
                       Key key, std::string_view text) {
    size_t mask = table.size() - 1;
    for (size_t slot = FoldedHash(text) & mask;; slot = (slot + 1) & mask) {
      uint32_t held = table[slot];
      if (held == kNone || EqualIgnoringAsciiCase(entries[held & kNumber].*key, text)) return slot;
    }
  }

  static void Insert(std::vector<uint32_t>& table, const std::vector<Entry>& entries, Key key,
                     uint32_t number) {
    uint32_t& held = table[SlotOf(table, entries, key, entries[number].*key)];
    held = held == kNone ? number : held | kShared;
  }

  static const Entry* Probe(const std::vector<uint32_t>& table, const std::vector<Entry>& entries,
                            Key key, std::string_view text) {
    if (table.empty()) return nullptr;
    uint32_t held = table[SlotOf(table, entries, key, text)];
    return held == kNone ? nullptr : &entries[held & kNumber];
  }

  std::vector<uint32_t> by_name_;
  std::vector<uint32_t> by_short_name_;
};

}  // namespace marlwick
