/*
 * Keeps the run's figures and tells the observer, when one is set, of each figure that actually
 * changes. Every setter goes through Set or the same compare-then-notify step. Setting a figure to
 * its current value therefore sends nothing.
 */
#include "sync/run_progress.h"

namespace marlwick {

template <typename T>
void RunProgress::Set(T& field, const T& value, ProgressItem item) {
  // The comparison uses T's ==, so for the percent two nullopt values count as equal.
  if (field == value) return;
  field = value;
  if (observer_ != nullptr) observer_->ProgressChanged(item);
}

void RunProgress::Reset() {
  // Reset notifies only for figures not already at their starting value, so a RunProgress that was
  // never set sends nothing.
  Set(files_added_, int64_t{0}, ProgressItem::kFilesAdded);
  Set(files_removed_, int64_t{0}, ProgressItem::kFilesRemoved);
  Set(phase_, ScanPhase::kNone, ProgressItem::kScanPhase);
  Set(percent_done_, std::optional<int64_t>(), ProgressItem::kPercentDone);
  Set(current_database_, std::string(), ProgressItem::kCurrentDatabase);
  Set(current_directory_, std::string(), ProgressItem::kCurrentDirectory);
  // The position pair is reset together, so a single kDatabasePosition notice covers both numbers.
  SetDatabasePosition(0, 0);
  Set(databases_skipped_, std::set<std::string>(), ProgressItem::kDatabasesSkipped);
}

void RunProgress::AddFilesAdded(int64_t count) {
  // Adding 0, or a PendingCount taking back nothing, leaves the total unchanged and sends no
  // notice.
  Set(files_added_, files_added_ + count, ProgressItem::kFilesAdded);
}

void RunProgress::AddFilesRemoved(int64_t count) {
  Set(files_removed_, files_removed_ + count, ProgressItem::kFilesRemoved);
}

void RunProgress::SetPhase(ScanPhase phase) { Set(phase_, phase, ProgressItem::kScanPhase); }

void RunProgress::SetPercentDone(std::optional<int64_t> percent) {
  Set(percent_done_, percent, ProgressItem::kPercentDone);
}

void RunProgress::SetCurrentDatabase(const std::string& name) {
  Set(current_database_, name, ProgressItem::kCurrentDatabase);
}

void RunProgress::SetCurrentDirectory(const std::string& directory) {
  Set(current_directory_, directory, ProgressItem::kCurrentDirectory);
}

void RunProgress::SetDatabasePosition(int64_t number, int64_t count) {
  // The pair changes as one figure: going from 3 of 10 to 4 of 10 sends one notice.
  if (number == database_number_ && count == database_count_) return;
  database_number_ = number;
  database_count_ = count;
  if (observer_ != nullptr) observer_->ProgressChanged(ProgressItem::kDatabasePosition);
}

void RunProgress::AddDatabaseSkipped(const std::string& name) {
  // A name already in the set sends nothing, since insert reports that nothing was added.
  if (!databases_skipped_.insert(name).second) return;
  if (observer_ != nullptr) observer_->ProgressChanged(ProgressItem::kDatabasesSkipped);
}

}  // namespace marlwick
