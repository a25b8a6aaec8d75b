#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/file_record.h"
#include "shell/application.h"
#include "shell/run_watcher.h"
#include "support/board_writer.h"
#include "support/fault_env.h"
#include "support/headless_view.h"
#include "support/temp_dir.h"

namespace marlwick::testing_support {

// Every name under `root` with its bytes (a directory's as empty, a link's as its target).
std::map<std::string, std::string> Snapshot(const std::string& root);
// The names whose bytes differ between two snapshots, or that only one of them has.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after);
// `text` cut at each `end`.
std::vector<std::string> Lines(const std::string& text, const std::string& end);

// What the built program did.
struct Outcome {
  int status;
  std::string output;  // standard output and error together
};

// Runs the built program in the current directory, the way a scheduler would: no terminal,
// standard input from /dev/null. `prefix` goes in front of the command (environment, cd).
Outcome RunProgram(const std::string& arguments, const std::string& prefix = "");

// A face that records what the run asked of it and can press Cancel at a chosen moment.
class RecordingView : public HeadlessView {
 public:
  bool ProcessPendingEvents() override {
    ++events;
    if (on_events) on_events();
    return true;
  }
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override {
    messages.push_back(title + ": " + text);
    icons.push_back(icon);
  }
  void Show() override { ++shown; }

  std::function<void()> on_events;
  std::vector<std::string> messages;
  std::vector<MessageIcon> icons;
  int events = 0;
  int shown = 0;
};

// A watcher of quiet runs that keeps the progress texts it was shown and the summary.
class RecordingWatcher : public RunWatcher {
 public:
  void RunStarted() override { ++started; }
  void Progress(const RunProgress& progress) override;
  void RunEnded(const RunSummary& ended) override { summary = ended; }

  int started = 0;
  std::vector<std::string> texts;  // each different text once, in order
  std::optional<RunSummary> summary;
};

// A board under C:\BBS in a temporary directory, the current directory its home, and a clock fixed
// at Thu 1 Mar 2007 14:05:09 -0500.
class SyncTest : public ::testing::Test {
 protected:
  SyncTest();

  // Runs start-up with the command line; the output of help or version goes to `output_`. A
  // quiet run is watched by `watcher` when one is given.
  ExitStatus Run(const std::string& command_line, RunWatcher* watcher = nullptr);
  // Starts the program as its arguments ask, as main() does, with fresh output and errors.
  ExitStatus Start(const std::vector<std::string>& arguments);
  std::string Home(const std::string& name) const { return board_.Path(BoardDir::kHome, name); }
  std::string Data(const std::string& name) const { return board_.Path(BoardDir::kData, name); }
  std::string FileDb(const std::string& name) const { return board_.Path(BoardDir::kFileDb, name); }
  std::vector<FileEntry> Database(const std::string& name) const;
  std::string RunLogEntries() const;  // the run log without its four header lines
  // The file opened as the board's programs open it, which locks its database against a run;
  // nullptr when it cannot be opened.
  static std::unique_ptr<File> Hold(const std::string& path);

  TempDir dir_;
  ScopedEnvVar drive_;
  BoardWriter board_;
  ScopedCurrentDir cwd_;
  FaultEnv env_;
  RecordingView view_;
  std::unique_ptr<Application> app_;
  std::ostringstream output_;
  std::ostringstream errors_;
};

}  // namespace marlwick::testing_support
