/*
 * Indexes the journal's outstanding removals by record key. For a new file, it picks the single
 * removal that is not yet taken and has the same key and size.
 */
#include "sync/moved_files.h"

namespace marlwick {

Status MovedFiles::Load(Env& env, const std::string& journal_path) {
  JournalContent content;
  Status s = ReadJournal(env, journal_path, &content);
  // The index is built from whatever content holds, even when reading failed. The read status
  // still goes back to the caller.
  removals_ = OutstandingRemovals(std::move(content));
  by_key_.clear();
  for (size_t i = 0; i < removals_.size(); ++i) {
    std::string key = FileKeyOf(removals_[i].record);
    if (!key.empty()) by_key_.emplace(key, i);
  }
  return s;
}

const JournalRemoval* MovedFiles::Match(const std::string& key,
                                        const std::function<int32_t()>& file_size) const {
  const JournalRemoval* match = nullptr;
  auto [first, last] = by_key_.equal_range(key);
  // Returning here keeps file_size from being called when no removal has this key.
  if (first == last) return nullptr;
  int32_t size = file_size();
  for (auto it = first; it != last; ++it) {
    const JournalRemoval& removal = removals_[it->second];
    if (taken_.count(removal.id) != 0 || removal.record.Int(FileRecordLayout::kFileSize) != size) {
      continue;
    }
    // A second candidate makes the choice ambiguous, so nothing is matched rather than guessing.
    if (match != nullptr) return nullptr;
    match = &removal;
  }
  return match;
}

}  // namespace marlwick
