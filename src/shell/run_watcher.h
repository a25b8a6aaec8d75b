#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sync/run_progress.h"

namespace marlwick {

// What a quiet run did, for the line that ends it.
struct RunSummary {
  int64_t files_added = 0;
  int64_t files_removed = 0;
  int64_t databases_skipped = 0;   // left alone because another program held them
  int64_t failures = 0;            // failures the run met, each a line for the error log
  int64_t failures_unwritten = 0;  // of those, the lines the error log could not take
  int stop_signal = 0;             // the signal that stopped the run, 0 for none
  std::string first_failure;       // the first of those lines, as the error log has it
  // One line for each database that lost every record (see LostDatabaseText).
  std::vector<std::string> lost_databases;
};

// True when the run counts as failed: it met a failure, or could not finish its own steps.
inline bool RunFailed(const RunSummary& summary, bool completed) {
  return !completed || summary.failures > 0;
}

// What a person is told of a run that did not end well, without a lead or a full stop: "the
// run wrote 2 lines to BRDERROR.LOG in /srv/bbs", or how many of them could not be written
// there, or that the run could not finish its own steps (`completed` false). `where` names
// the error log as that person finds it.
std::string FailureText(const RunSummary& summary, bool completed, std::string_view where);

// "marlwick: 5 files added, 2 removed, 1 database skipped, 0 failures, 3.2 s", after
// "stopped by SIGINT, " when a signal stopped the run; failures are
// said to be found in `failures_shown_in`, or, when the log could not take their lines, said
// to be lost. A preview's summary is led by "preview: " (`lead`).
std::string SummaryText(const RunSummary& summary, std::chrono::steady_clock::duration took,
                        std::string_view failures_shown_in, std::string_view lead = "marlwick");

// A person watching a quiet run on a terminal: shown the run's progress while it works and a
// summary when it ends. Start-up is given one only when someone can be watching; under cron
// there is none, and a quiet run stays silent.
class RunWatcher {
 public:
  virtual ~RunWatcher() = default;
  virtual void RunStarted() = 0;
  // Called at every yield of the run; the watcher redraws at its own pace.
  virtual void Progress(const RunProgress& progress) = 0;
  virtual void RunEnded(const RunSummary& summary) = 0;
};

}  // namespace marlwick
