/*
 * Implements the helpers the shell tests share: snapshots of directory trees and their
 * differences, splitting text into lines, running the built program through a shell, a watcher
 * that records progress, and the SyncTest fixture. SyncTest's members are set up in declaration
 * order. The temporary directory comes first, then drive C mapped into it, the board rooted at
 * C/BBS, the home as current directory once an empty board is written, and the fault environment
 * with its fixed clock. Run and Start each build a new Application over the same env_ and view_,
 * so only files, env_ and view_ carry state from one run to the next.
 */
#include "shell/sync_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "support/fixed_clock.h"
#include "ui/progress_line.h"

namespace marlwick::testing_support {
namespace {

// Creates C/BBS so the board has a root. drive_ maps C: to dir_/C, so the board's C:\BBS paths
// resolve there.
std::string MakeRoot(const TempDir& dir) {
  std::filesystem::create_directories(dir.Sub("C/BBS"));
  return dir.Sub("C/BBS");
}

}  // namespace

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  // Keys are full path strings. Symlinks are checked before directories because is_directory
  // follows a link to its target.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = entry.path().string();
    if (entry.is_symlink()) {
      tree[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[name] = "directory";
    } else {
      tree[name] = ReadBytes(name);
    }
  }
  return tree;
}

// Lists names that changed or disappeared, in the order of before, then names that only after has.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : before) {
    auto found = after.find(name);
    if (found == after.end() || found->second != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : after) {
    if (before.count(name) == 0) names.push_back(name);
  }
  return names;
}

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  // Empty text gives no lines, and a final terminator adds no empty line. For example "a\r\n\r\nb"
  // with "\r\n" gives "a", "" and "b".
  for (size_t at = 0; at < text.size();) {
    size_t next = text.find(end, at);
    if (next == std::string::npos) next = text.size();
    lines.push_back(text.substr(at, next - at));
    at = next + end.size();
  }
  return lines;
}

Outcome RunProgram(const std::string& arguments, const std::string& prefix) {
  std::string command =
      prefix + " " + std::string(MARLWICK_BINARY) + " " + arguments + " 2>&1 </dev/null";
  Outcome outcome{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    outcome.output.append(buffer, got);
  }
  int raw = pclose(pipe);
  // The status stays -1 when popen fails or the program does not exit normally, for example when a
  // signal kills it.
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

void RecordingWatcher::Progress(const RunProgress& progress) {
  std::string text = ProgressLine::ProgressText(progress);
  // Only a repeat of the last text is dropped. A text that comes back after a different one is
  // recorded again.
  if (texts.empty() || texts.back() != text) texts.push_back(text);
}

SyncTest::SyncTest()
    : drive_("MARLWICK_DRIVE_C", dir_.Sub("C")),
      board_(MakeRoot(dir_), "C:\\BBS"),
      cwd_((board_.WriteEmptyBoard(), board_.Path(BoardDir::kHome, ""))),
      env_(Env::Default()) {
  env_.SetNow(March1st2007());
  env_.SetExecutablePath("/usr/bin/marlwick");
}

// Unlike Start, Run does not clear output_ or errors_, so text builds up across runs until a test
// clears it.
ExitStatus SyncTest::Run(const std::string& command_line, RunWatcher* watcher) {
  app_ = std::make_unique<Application>(env_, view_);
  if (watcher != nullptr) app_->SetWatcher(watcher);
  return app_->Main(command_line, output_, errors_);
}

ExitStatus SyncTest::Start(const std::vector<std::string>& arguments) {
  output_.str("");
  errors_.str("");
  app_ = std::make_unique<Application>(env_, view_);
  return app_->Start(ReadStartArguments(arguments), output_, errors_);
}

std::unique_ptr<File> SyncTest::Hold(const std::string& path) {
  std::unique_ptr<File> holder;
  // The open's status is ignored; a failure leaves holder null, which callers check.
  Env::Default().OpenFile(path, Access::kRead, Share::kDenyNone, Disposition::kOpenExisting,
                          &holder);
  return holder;
}

std::vector<FileEntry> SyncTest::Database(const std::string& name) const {
  return ReadFileDatabase(FileDb(name + ".DAT"), FileDb(name + ".BIN"));
}

std::string SyncTest::RunLogEntries() const {
  std::string log = ReadBytes(Home("MARLWICK.LOG"));
  size_t at = 0;
  // Skips the four header lines, each ending in CRLF. A log with fewer complete lines yields an
  // empty string.
  for (int line = 0; line < 4 && at != std::string::npos; ++line) {
    at = log.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  return at == std::string::npos ? "" : log.substr(at);
}

}  // namespace marlwick::testing_support
