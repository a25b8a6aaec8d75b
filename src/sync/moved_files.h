#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/removal_journal.h"

namespace marlwick {

// The removed records a new file may be the same file as, for RunOptions::KeepDescriptions:
// the removal journal's records still kept (this run's removals among them), by key.
class MovedFiles {
 public:
  // Reads the journal at `journal_path`; a missing journal holds none.
  Status Load(Env& env, const std::string& journal_path);

  // The one kept record of this key and of the FileSize `file_size` gives (asked only when a
  // record has the key); nullptr when there is none, or more than one to choose from.
  const JournalRemoval* Match(const std::string& key,
                              const std::function<int32_t()>& file_size) const;
  // Given to a new file: no other file gets it.
  void Take(uint64_t id) { taken_.insert(id); }

 private:
  std::vector<JournalRemoval> removals_;
  std::unordered_multimap<std::string, size_t> by_key_;
  std::unordered_set<uint64_t> taken_;
};

}  // namespace marlwick
