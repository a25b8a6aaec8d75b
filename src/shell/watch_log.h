#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/env.h"

namespace marlwick {

inline constexpr char kWatchLogName[] = "MARLWICK-WATCH.LOG";

// Standard error for a watcher that has none (a desktop start without a console, as a
// scheduled task makes it): every line goes to MARLWICK-WATCH.LOG in the home directory,
// after its local time. Each line is appended whole, in one write, so a watcher ended at any
// moment leaves whole lines.
class WatchLog : private std::streambuf {
 public:
  // Opens (or creates) the log in the current directory, the board's home directory.
  static Status Open(Env& env, std::unique_ptr<WatchLog>* log);

  std::ostream& stream() { return stream_; }

 private:
  WatchLog(Env& env, std::unique_ptr<File> file);
  int overflow(int ch) override;

  Env& env_;
  std::unique_ptr<File> file_;
  std::string line_;
  std::ostream stream_;
};

}  // namespace marlwick
