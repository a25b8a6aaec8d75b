#include "ui/progress_line.h"

#include <cstdio>
#include <utility>

#include "common/run_context.h"
#include "platform/text_encoding.h"
#include "shell/main_window.h"

namespace marlwick {
namespace {

// About as often as a person can read a changing number.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, Clock clock, std::function<int()> columns)
    : out_(out), clock_(std::move(clock)), columns_(std::move(columns)) {}

void ProgressLine::RunStarted() {
  started_ = clock_();
  drawn_ = false;
}

void ProgressLine::Progress(const RunProgress& progress) {
  auto now = clock_();
  if (drawn_ && now - drawn_at_ < kRedrawInterval) return;
  drawn_ = true;
  drawn_at_ = now;
  std::string text = ProgressText(progress);
  int columns = columns_();
  size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 0;
  text.resize(CharacterCut(text, room));
  if (text != shown_) Show(text);
}

void ProgressLine::RunEnded(const RunSummary& summary) {
  if (!shown_.empty()) Show("");
  out_ << SummaryText(summary, clock_() - started_, kErrorLogName) << "\n";
  out_.flush();
}

void ProgressLine::Show(const std::string& text) {
  // Spaces wipe what is left of a longer line before; no terminal control codes are needed.
  // The text is the board's, a byte a column, and is sent in the terminal's charset.
  std::string line = "\r" + display_.Show(text);
  if (shown_.size() > text.size()) line.append(shown_.size() - text.size(), ' ');
  if (text.empty()) line += '\r';
  out_ << line;
  out_.flush();
  shown_ = text;
}

std::string ProgressLine::ProgressText(const RunProgress& progress) {
  std::string text = frmMain::ScanStatusText(progress.Phase());
  if (text.empty()) text = frmMain::ScanStatusText(ScanPhase::kStarting);
  bool scanning = progress.Phase() == ScanPhase::kScanningDatabases ||
                  progress.Phase() == ScanPhase::kScanningDirectories;
  if (!scanning) return text;
  if (progress.DatabaseNumber() > 0) {
    text += ": database " + std::to_string(progress.DatabaseNumber()) + " of " +
            std::to_string(progress.DatabaseCount()) + ", " + progress.CurrentDatabase();
  }
  return text + ", " + std::to_string(progress.FilesAdded()) + " added, " +
         std::to_string(progress.FilesRemoved()) + " removed";
}

}  // namespace marlwick
