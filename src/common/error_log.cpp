/*
 * Formats error-log lines and appends them to a log file. FormatErrorLine builds the stamped line.
 * AppendErrorLine opens the log for appending, creating it, writes the line with CR LF and closes
 * it. LogError sends a line to a given log file. LogFailure also counts the failure in the run
 * context, passes it to any recorder and keeps the first line. It then shows the line on a
 * preview's error stream or appends it to the log.
 */
#include "common/error_log.h"

#include <cstdio>
#include <memory>

#include "common/date_time.h"
#include "common/text.h"
#include "platform/program_name.h"

namespace marlwick {

std::string FormatErrorLine(const LocalTime& time, std::string_view program,
                            std::string_view procedure, std::string_view version,
                            std::string_view module, std::string_view description) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%s %04d-%02d-%02d %02d:%02d:%02d", WeekdayName(time.weekday),
                time.year, time.month, time.day, time.hour, time.minute, time.second);
  std::string line = stamp;
  // The two spaces after the version separate it from the module, as in the documented line
  // format.
  line += " " + Trim(program) + " v" + std::string(version) + "  " + Trim(module) + " " +
          Trim(procedure) + " - " + Trim(description);
  return line;
}

namespace {

// Appends `line` and its CR LF to the error log at `log_file` ("BRDERROR.LOG" when blank).
bool AppendErrorLine(Env& env, const std::string& line, std::string_view log_file) {
  std::string path = Trim(log_file);
  if (path.empty()) path = "BRDERROR.LOG";
  std::unique_ptr<File> file;
  if (!env.OpenFile(path, Access::kAppend, Share::kDenyNone, Disposition::kOpenAlways, &file)
           .ok()) {
    return false;
  }
  Status appended = file->Append(line + kCrLf);
  // Close is called even when the append failed, and both results decide the return.
  Status closed = file->Close();
  return appended.ok() && closed.ok();
}

}  // namespace

bool LogError(Env& env, std::string_view procedure, std::string_view version,
              std::string_view module, std::string_view description, std::string_view log_file) {
  return AppendErrorLine(
      env, FormatErrorLine(env.Now(), ProgramName(env), procedure, version, module, description),
      log_file);
}

void LogFailure(RunContext& context, std::string_view procedure, std::string_view module,
                std::string_view description) {
  // Counted before any write is tried, so a line the log cannot take is still counted here.
  ++context.failures_logged;
  if (context.recorder != nullptr) context.recorder->Failure(procedure, module, description);
  std::string line = FormatErrorLine(context.env.Now(), ProgramName(context.env), procedure,
                                     context.AppVersion, module, description);
  // Only the first line is kept; later failures leave it as it is.
  if (context.first_unreported_failure.empty()) context.first_unreported_failure = line;
  if (context.preview != nullptr) {
    context.preview->errors << context.preview->display.Show(line) << "\n";
  } else if (!AppendErrorLine(context.env, line, kErrorLogName)) {
    ++context.failures_unwritten;
  }
}

}  // namespace marlwick
