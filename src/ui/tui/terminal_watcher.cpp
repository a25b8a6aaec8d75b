#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

#include "ui/face.h"
#include "ui/progress_line.h"

namespace marlwick {
namespace {

constexpr int kDefaultColumns = 80;

int StandardErrorColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

}  // namespace

std::unique_ptr<RunWatcher> MakeRunWatcher() {
  // Under cron standard error is a pipe or a file: nobody watches, and a quiet run stays
  // silent there.
  if (!isatty(STDERR_FILENO)) return nullptr;
  return std::make_unique<ProgressLine>(
      std::cerr, [] { return std::chrono::steady_clock::now(); }, StandardErrorColumns);
}

}  // namespace marlwick
