#pragma once

#include <cstdint>
#include <optional>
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

  // Both counters to 0, no phase, no figure, no database, no directory.
  void Reset();
  void AddFilesAdded(int64_t count);
  void AddFilesRemoved(int64_t count);
  void SetPhase(ScanPhase phase);
  void SetPercentDone(std::optional<int64_t> percent);
  void SetCurrentDatabase(const std::string& name);
  void SetCurrentDirectory(const std::string& directory);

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
};

}  // namespace marlwick
