#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace marlwick {

// Where a run stands in its work, as the Scan Status line shows it.
enum class ScanPhase {
  kNone,
  kStarting,
  kScanningDatabases,
  kScanningDirectories,
  kFinished,
  kStopped,
};

// The figures of a run that the window shows.
enum class ProgressItem {
  kFilesAdded,
  kFilesRemoved,
  kScanPhase,
  kPercentDone,
  kCurrentDatabase,
  kCurrentDirectory,
  kDatabasePosition,
  kDatabasesSkipped,
};

// Told of every change of the run's figures.
class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;
  virtual void ProgressChanged(ProgressItem item) = 0;
};

// A run's figures, kept as numbers and names by the engine; the window turns them into its
// labels' texts. The counters are the run's only counts: the statistics are bumped by
// FilesAdded.
class RunProgress {
 public:
  void SetObserver(ProgressObserver* observer) { observer_ = observer; }

  int64_t FilesAdded() const { return files_added_; }
  int64_t FilesRemoved() const { return files_removed_; }
  ScanPhase Phase() const { return phase_; }
  // The share of the walk done, in per cent; nullopt before a scan shows one.
  std::optional<int64_t> PercentDone() const { return percent_done_; }
  const std::string& CurrentDatabase() const { return current_database_; }
  const std::string& CurrentDirectory() const { return current_directory_; }
  // The current database's place among those the scan walks: n of N, 0 of 0 before one.
  int64_t DatabaseNumber() const { return database_number_; }
  int64_t DatabaseCount() const { return database_count_; }
  // Databases left alone because another program held their files, each counted once
  // however many scans found it so.
  int64_t DatabasesSkipped() const { return static_cast<int64_t>(databases_skipped_.size()); }
  const std::set<std::string>& SkippedDatabases() const { return databases_skipped_; }

  // Every counter to 0, no phase, no figure, no database, no directory.
  void Reset();
  void AddFilesAdded(int64_t count);
  void AddFilesRemoved(int64_t count);
  void SetPhase(ScanPhase phase);
  void SetPercentDone(std::optional<int64_t> percent);
  void SetCurrentDatabase(const std::string& name);
  void SetCurrentDirectory(const std::string& directory);
  void SetDatabasePosition(int64_t number, int64_t count);
  void AddDatabaseSkipped(const std::string& name);

 private:
  template <typename T>
  void Set(T& field, const T& value, ProgressItem item);

  ProgressObserver* observer_ = nullptr;
  int64_t files_added_ = 0;
  int64_t files_removed_ = 0;
  ScanPhase phase_ = ScanPhase::kNone;
  std::optional<int64_t> percent_done_;
  std::string current_database_;
  std::string current_directory_;
  int64_t database_number_ = 0;
  int64_t database_count_ = 0;
  std::set<std::string> databases_skipped_;
};

// A counter's share for one database, which stands only once the database's pair holds it:
// it is shown as the scan goes, and what is not settled as applied is taken back, also when
// the database's work ends in a failure.
class PendingCount {
 public:
  using Adder = void (RunProgress::*)(int64_t);
  PendingCount(RunProgress& progress, Adder add) : progress_(progress), add_(add) {}
  ~PendingCount() { (progress_.*add_)(-pending_); }
  PendingCount(const PendingCount&) = delete;
  PendingCount& operator=(const PendingCount&) = delete;

  void Add(int64_t count) {
    (progress_.*add_)(count);
    pending_ += count;
  }
  // The pair holds `applied` of them.
  void Settle(int64_t applied) {
    (progress_.*add_)(applied - pending_);
    pending_ = 0;
  }

 private:
  RunProgress& progress_;
  Adder add_;
  int64_t pending_ = 0;
};

}  // namespace marlwick
