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
  line += " " + Trim(program) + " v" + std::string(version) + "  " + Trim(module) + " " +
          Trim(procedure) + " - " + Trim(description);
  return line;
}

bool LogError(Env& env, std::string_view procedure, std::string_view version,
              std::string_view module, std::string_view description, std::string_view log_file) {
  std::string path = Trim(log_file);
  if (path.empty()) path = "BRDERROR.LOG";
  std::string line =
      FormatErrorLine(env.Now(), ProgramName(env), procedure, version, module, description) + kCrLf;
  std::unique_ptr<File> file;
  if (!env.OpenFile(path, Access::kAppend, Share::kDenyNone, Disposition::kOpenAlways, &file)
           .ok()) {
    return false;
  }
  Status appended = file->Append(line);
  Status closed = file->Close();
  return appended.ok() && closed.ok();
}

void LogFailure(RunContext& context, std::string_view procedure, std::string_view module,
                std::string_view description) {
  ++context.failures_logged;
  if (context.preview != nullptr || context.first_unreported_failure.empty()) {
    std::string line = FormatErrorLine(context.env.Now(), ProgramName(context.env), procedure,
                                       context.AppVersion, module, description);
    if (context.first_unreported_failure.empty()) context.first_unreported_failure = line;
    if (context.preview != nullptr) {
      context.preview->errors << context.preview->display.Show(line) << "\n";
      return;
    }
  }
  if (!LogError(context.env, procedure, context.AppVersion, module, description, kErrorLogName)) {
    ++context.failures_unwritten;
  }
}

}  // namespace marlwick
