#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "platform/board_text_display.h"
#include "shell/run_watcher.h"

namespace marlwick {

// A quiet run on a terminal: one line on standard error, redrawn in place at most ten times a
// second, that the summary line replaces when the run ends.
class ProgressLine : public RunWatcher {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // `columns` tells the terminal's width now; the line is kept shorter, so it never wraps
  // (a wrapped line could not be redrawn in place).
  ProgressLine(std::ostream& out, Clock clock, std::function<int()> columns);

  void RunStarted() override;
  void Progress(const RunProgress& progress) override;
  void RunEnded(const RunSummary& summary) override;

  // "Scanning Directories: database 3 of 12, UPLOADS, 5 added, 2 removed"
  static std::string ProgressText(const RunProgress& progress);

 private:
  // Replaces the line's text; `text` is already cut to fit.
  void Show(const std::string& text);

  BoardTextDisplay display_;
  std::ostream& out_;
  Clock clock_;
  std::function<int()> columns_;
  std::chrono::steady_clock::time_point started_{};
  std::chrono::steady_clock::time_point drawn_at_{};
  bool drawn_ = false;
  std::string shown_;
};

}  // namespace marlwick
