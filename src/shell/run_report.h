#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/board_text_utf8.h"
#include "platform/env.h"
#include "shell/run_account.h"
#include "shell/run_watcher.h"

namespace marlwick {

// What a run report says beside the run's own account: how the run was started and ended.
struct RunReportFacts {
  std::string mode;   // "quiet", "window", "preview" or "watch"
  std::string board;  // the board's home directory on this system
  LocalTime started;
  LocalTime ended;
  int status = 0;  // the exit status a quiet run would end with
  bool completed = false;
  std::set<std::string> skipped;  // the databases another program held
};

// The run report of --report: the run's times and status, each database the scans met with
// the files it gained and lost (names and short descriptions, as the run log has them), why
// it was skipped and its failures, the failures outside any database, and the summary's
// totals. Board texts are converted to UTF-8 by `utf8`.
nlohmann::ordered_json RunReportDocument(const RunAccount& account, const RunSummary& summary,
                                         const RunReportFacts& facts, const BoardTextUtf8& utf8);

// The exit status of a run that ended so: 128 plus a stop signal's number, 3 after a failure
// or a run that could not finish its own steps, else 0.
int RunStatus(const RunSummary& summary, bool completed);

}  // namespace marlwick
