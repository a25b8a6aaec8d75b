/*
 * Formats run-log entries and sends each one first to an attached recorder, then either to a
 * preview's stream or onto the end of MARLWICK.LOG in the home directory. The open handle lives in
 * RunContext between calls: MarlwickLog opens it for the first line and reuses it, and CloseRunLog
 * drops it. The flag run_log_header_due ties runs together: creating a fresh file clears it, and
 * otherwise the first successful append carries a header. File failures are raised by
 * ThrowIfFailed inside TrapAndLog rather than returned to the caller.
 */
#include "common/run_log.h"

#include <cstdio>
#include <memory>

#include "common/board_paths.h"
#include "common/date_time.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "common/trap.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

constexpr char kRule[] =
    "-------------------------------------------------------------------------------";

std::string Header(Env& env) {
  LocalTime now = env.Now();
  char stamp[64];
  // Numbers are zero-padded, with the year to four digits; the weekday and month names come from
  // WeekdayName and MonthName.
  std::snprintf(stamp, sizeof stamp, "%s %s %02d, %04d %02d:%02d:%02d", WeekdayName(now.weekday),
                MonthName(now.month), now.day, now.year, now.hour, now.minute, now.second);
  std::string header =
      std::string("Marlwick Log - ") + stamp + " " + GetTimeZoneOffset(env) + kCrLf;
  header += std::string(kRule) + kCrLf;
  header += std::string("          Filename      Database   Description") + kCrLf;
  header += std::string(kRule) + kCrLf;
  return header;
}

// The entry's line without its line end; "" when all three texts are empty.
std::string EntryLine(const std::string& file_name, const std::string& db_name,
                      const std::string& description, bool added) {
  // Fields are padded or cut to 12 and 8 columns and upper-cased so they line up under the header:
  // "a.zip" becomes "A.ZIP" followed by seven spaces.
  std::string name = UpperCase(PadString(Trim(file_name), 12, " ", "PAD_RIGHT"));
  std::string database = UpperCase(PadString(Trim(db_name), 8, " ", "PAD_RIGHT"));
  std::string text = Trim(description);
  // Padding makes the fields never empty, so they are trimmed again for the emptiness test.
  if (Trim(name).empty() && Trim(database).empty() && text.empty()) return "";
  return std::string(added ? "Added..:  " : "Removed:  ") + name + "  " + database + " - " + text;
}

}  // namespace

void MarlwickLog(RunContext& context, const std::string& file_name, const std::string& db_name,
                 const std::string& description, bool added) {
  // The recorder gets the raw texts, not the formatted line, and only for entries that produce a
  // line.
  if (context.recorder != nullptr && !EntryLine(file_name, db_name, description, added).empty()) {
    context.recorder->Entry(file_name, db_name, description, added);
  }
  // The preview path returns before any file work, so a preview never creates or writes
  // MARLWICK.LOG.
  if (context.preview != nullptr) {
    std::string line = EntryLine(file_name, db_name, description, added);
    if (!line.empty()) context.preview->entries << context.preview->display.Show(line) << "\n";
    return;
  }
  TrapAndLog(context, "MarlwickLog", "modMarlwick", [&] {
    Env& env = context.env;
    std::string path = BoardFilePath(context.SysPaths.HomePath, kRunLogName);
    if (context.run_log && context.run_log_path != path) CloseRunLog(context);
    // This runs even for an empty entry, which is how three empty texts make sure the file exists.
    // A freshly created file already starts with a header, so a pending header is cancelled.
    if (!context.run_log && !FileExists(env, path)) {
      std::unique_ptr<File> file;
      ThrowIfFailed(
          env.OpenFile(path, Access::kWrite, Share::kDenyNone, Disposition::kCreateAlways, &file));
      ThrowIfFailed(file->WriteAt(0, Header(env)));
      ThrowIfFailed(file->Close());
      context.run_log_header_due = false;
    }
    std::string entry = EntryLine(file_name, db_name, description, added);
    if (entry.empty()) return;

    // The header and the entry go out in one append, so a header never stands without its first
    // line.
    std::string line = (context.run_log_header_due ? Header(env) : "") + entry + kCrLf;
    if (!context.run_log) {
      ThrowIfFailed(env.OpenFile(path, Access::kAppend, Share::kDenyNone, Disposition::kOpenAlways,
                                 &context.run_log));
      context.run_log_path = path;
    }
    Status written = context.run_log->Append(line);
    // The flag is cleared only after a successful append, so after a failed line the header is
    // still due for the next one.
    if (written.ok()) context.run_log_header_due = false;
    // A handle that failed once is opened again for the next line, as every line once was.
    if (!written.ok()) CloseRunLog(context);
    ThrowIfFailed(written);
  });
}

void CloseRunLog(RunContext& context) {
  // Every line went out whole in its own write; the close has nothing left to lose.
  if (context.run_log) context.run_log->Close();
  context.run_log.reset();
  context.run_log_path.clear();
}

void PreviewNote(RunContext& context, const std::string& line) {
  if (context.preview != nullptr)
    context.preview->entries << context.preview->display.Show(line) << "\n";
}

}  // namespace marlwick
