/*
 * Composes the texts a person is shown when a quiet run ends. SummaryText makes the closing line
 * from a RunSummary and the elapsed time, and FailureText makes the sentence about failures. The
 * helpers in the anonymous namespace supply the counted nouns, the duration and the signal names.
 * None of these functions keeps state, so they can be called in any order.
 */
#include <cstdio>

#include "shell/run_watcher.h"

namespace marlwick {
namespace {

// Singular only for exactly 1: Count(0, "failure", "failures") gives "0 failures".
std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Under a minute one decimal is kept, so 3.24 s prints "3.2 s"; from a minute on, the seconds are
// cut to whole ones, so 125.7 s becomes 125 and prints "2 min 05 s".
std::string Duration(std::chrono::steady_clock::duration took) {
  double seconds = std::chrono::duration<double>(took).count();
  char text[48];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else {
    long whole = static_cast<long>(seconds);
    std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
  }
  return text;
}

// The names the systems' stop requests go by (2 SIGINT, 15 SIGTERM, 1 SIGHUP, and the console's
// Ctrl+Break, 21).
std::string SignalName(int signal_number) {
  switch (signal_number) {
    case 1:
      return "SIGHUP";
    case 2:
      return "SIGINT";
    case 15:
      return "SIGTERM";
    case 21:
      return "SIGBREAK";
    default:
      // Any other number is named by its value: 9 gives "signal 9".
      return "signal " + std::to_string(signal_number);
  }
}

}  // namespace

std::string FailureText(const RunSummary& summary, bool completed, std::string_view where) {
  std::string log(where);
  // An unfinished run is described only as such, whatever the failure counts are.
  if (!completed) return "the run could not finish its own steps; " + log + " says why";
  // The plural follows summary.failures in both texts below, also where the unwritten count is
  // given: 3 failures with 1 unwritten reads "the run met 3 failures; 1 of their lines could not
  // be written to ...".
  std::string plural = summary.failures == 1 ? "" : "s";
  if (summary.failures_unwritten > 0) {
    return "the run met " + std::to_string(summary.failures) + " failure" + plural + "; " +
           std::to_string(summary.failures_unwritten) + " of their lines could not be written to " +
           log;
  }
  return "the run wrote " + std::to_string(summary.failures) + " line" + plural + " to " + log;
}

std::string SummaryText(const RunSummary& summary, std::chrono::steady_clock::duration took,
                        std::string_view failures_shown_in, std::string_view lead) {
  std::string text = std::string(lead) + ": ";
  if (summary.stop_signal != 0) text += "stopped by " + SignalName(summary.stop_signal) + ", ";
  // files_removed takes no noun of its own and leans on "files added" before it: 5 added and 1
  // removed read "5 files added, 1 removed".
  text += Count(summary.files_added, "file added", "files added") + ", " +
          std::to_string(summary.files_removed) + " removed, " +
          Count(summary.databases_skipped, "database skipped", "databases skipped") + ", " +
          Count(summary.failures, "failure", "failures");
  // The unwritten count replaces the pointer to the log, because those lines are not in it.
  if (summary.failures_unwritten > 0) {
    text += " (" + std::to_string(summary.failures_unwritten) + " could not be written to " +
            std::string(failures_shown_in) + ")";
  } else if (summary.failures > 0) {
    text += " (see " + std::string(failures_shown_in) + ")";
  }
  return text + ", " + Duration(took);
}

}  // namespace marlwick
