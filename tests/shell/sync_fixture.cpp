#include "shell/sync_fixture.h"

#include <filesystem>

#include "support/fixed_clock.h"
#include "ui/progress_line.h"

namespace marlwick::testing_support {
namespace {

std::string MakeRoot(const TempDir& dir) {
  std::filesystem::create_directories(dir.Sub("C/BBS"));
  return dir.Sub("C/BBS");
}

}  // namespace

void RecordingWatcher::Progress(const RunProgress& progress) {
  std::string text = ProgressLine::ProgressText(progress);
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

ExitStatus SyncTest::Run(const std::string& command_line, RunWatcher* watcher) {
  app_ = std::make_unique<Application>(env_, view_);
  if (watcher != nullptr) app_->SetWatcher(watcher);
  return app_->Main(command_line, output_, errors_);
}

std::unique_ptr<File> SyncTest::Hold(const std::string& path) {
  std::unique_ptr<File> holder;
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
  for (int line = 0; line < 4 && at != std::string::npos; ++line) {
    at = log.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  return at == std::string::npos ? "" : log.substr(at);
}

}  // namespace marlwick::testing_support
