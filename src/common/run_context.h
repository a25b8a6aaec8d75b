#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "common/event_pump.h"
#include "common/preview.h"
#include "common/run_options.h"
#include "common/run_recorder.h"
#include "common/sys_paths.h"
#include "platform/env.h"

namespace marlwick {

inline constexpr char kAppVersion[] = "1.7.070301";
inline constexpr char kErrorLogName[] = "BRDERROR.LOG";

// The run's shared state, handed to the code that needs it. SysPaths is written once at
// start-up and only read afterwards.
struct RunContext {
  RunContext(Env& env, EventPump& events) : env(env), events(events) {}

  // True once a stop signal has arrived: the scans then stop at the next file, not only
  // between databases as after Cancel.
  bool StopSignalled() { return env.StopSignal() != 0; }

  Env& env;
  EventPump& events;
  RunOptions options;
  SysPathsRecord SysPaths;
  std::string AppVersion = kAppVersion;
  bool RunActive = false;
  bool QuietMode = false;
  int32_t StopRequested = 0;  // 1 after Cancel; tested between databases only
  // Set for a preview's run, whose layer keeps the board as it is: where its output goes
  // (see Preview). Owned by whoever starts the preview.
  const Preview* preview = nullptr;
  // Told of every run-log entry and failure while set (see RunRecorder). Owned by whoever
  // sets it.
  RunRecorder* recorder = nullptr;
  // Failures written to the error log since the program started (see LogFailure); a run's
  // share is the difference across it.
  int64_t failures_logged = 0;
  // Of those, the lines the error log could not take (a full disk, say).
  int64_t failures_unwritten = 0;
  // The first of those lines since a run last reported its own (see RunDriver).
  std::string first_unreported_failure;
  // What this run has reported that every later look would report again: a spool that cannot
  // take waiting network entries, however many databases wait for it; a file that keeps a
  // database waiting until the sysop removes it, which both scans meet. Once each per run.
  std::set<std::string> reported_once;
  // MARLWICK.LOG as the run keeps it open for its lines (see MarlwickLog, CloseRunLog), with
  // the path it was opened by.
  std::string run_log_path;
  std::unique_ptr<File> run_log;
  // Set for a run that adds to the run log instead of starting it afresh: the first entry it
  // writes goes after a header of its own (see MarlwickLog).
  bool run_log_header_due = false;
};

}  // namespace marlwick
