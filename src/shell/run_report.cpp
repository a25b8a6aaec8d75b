/*
 * Builds the JSON run report and works out the run's exit status. RunReportDocument walks the
 * account's databases in order and turns each into an object; Files and Failures build that
 * object's file lists and failure lists. It then adds the lost databases' lines, the run facts and
 * the summary's totals in a fixed key order, because ordered_json keeps the order of insertion.
 * Board texts pass through utf8.Convert before they enter the document, while the procedure and
 * module names of failures go in as they are.
 */
#include "shell/run_report.h"

#include "common/date_time.h"
#include "common/run_context.h"
#include "shell/json_document.h"

namespace marlwick {
namespace {

using json = nlohmann::ordered_json;

// One object per logged file, in the vector's order; an empty vector gives [] rather than null, so
// a database without changes still has both lists.
json Files(const std::vector<LoggedFile>& files, const BoardTextUtf8& utf8) {
  json list = json::array();
  for (const LoggedFile& file : files) {
    list.push_back(
        {{"file", utf8.Convert(file.file_name)}, {"description", utf8.Convert(file.description)}});
  }
  return list;
}

// Failure texts carry board texts (names, paths) among the system's own.
json Failures(const std::vector<LoggedFailure>& failures, const BoardTextUtf8& utf8) {
  json list = json::array();
  for (const LoggedFailure& failure : failures) {
    list.push_back({{"procedure", failure.procedure},
                    {"module", failure.module},
                    {"text", utf8.Convert(failure.text)}});
  }
  return list;
}

}  // namespace

int RunStatus(const RunSummary& summary, bool completed) {
  // A signal outranks failures: SIGINT (2) gives 130 even when the run also met failures;
  // otherwise the result is 3 for a failed or unfinished run, as RunFailed judges it, and 0 for
  // the rest.
  if (summary.stop_signal != 0) return 128 + summary.stop_signal;
  return RunFailed(summary, completed) ? 3 : 0;
}

json RunReportDocument(const RunAccount& account, const RunSummary& summary,
                       const RunReportFacts& facts, const BoardTextUtf8& utf8) {
  json databases = json::array();
  for (const DatabaseAccount& database : account.databases()) {
    // Membership is an exact match on the name as the account holds it, before any conversion, so
    // facts.skipped must hold the same spelling.
    bool skipped = facts.skipped.count(database.name) > 0;
    databases.push_back({{"name", utf8.Convert(database.name)},
                         {"added", Files(database.added, utf8)},
                         {"removed", Files(database.removed, utf8)},
                         {"skipped", skipped ? json("held by another program") : json(nullptr)},
                         {"locked", database.locked},
                         {"failures", Failures(database.failures, utf8)}});
  }
  json lost = json::array();
  // The lost-database lines are board texts too and are converted like the names above.
  for (const std::string& line : summary.lost_databases) lost.push_back(utf8.Convert(line));
  return {
      {"format", kJsonFormat},
      {"program", "marlwick"},
      {"version", kAppVersion},
      {"mode", facts.mode},
      {"board", JsonText(facts.board)},
      {"started", Iso8601Text(facts.started)},
      {"ended", Iso8601Text(facts.ended)},
      {"status", facts.status},
      {"completed", facts.completed},
      {"stop_signal", summary.stop_signal},
      {"databases", databases},
      {"failures", Failures(account.other_failures(), utf8)},
      {"lost_databases", lost},
      {"totals",
       {{"files_added", summary.files_added},
        {"files_removed", summary.files_removed},
        {"databases_skipped", summary.databases_skipped},
        {"failures", summary.failures},
        {"failures_unwritten", summary.failures_unwritten}}},
  };
}

}  // namespace marlwick
