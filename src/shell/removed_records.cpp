/*
 * Formats removal-journal entries as a fixed-column text listing: a heading line, then one line
 * per removal in the order given, with time, database, file name, reason and short description,
 * each passed through `display`.
 */
#include "shell/removed_records.h"

#include "common/date_time.h"
#include "common/text.h"

namespace marlwick {
namespace {

// Short text is padded to the width but long text is never cut, so it pushes later columns right:
// a 10-character database name in the 8-wide column takes 10 characters plus the two spaces.
std::string Column(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text + "  ";
}

}  // namespace

std::vector<std::string> RemovedRecordLines(const std::vector<JournalRemoval>& removals,
                                            const BoardTextDisplay& display) {
  using F = FileRecordLayout;
  constexpr size_t kWhen = 16, kDatabase = 8, kFile = 12, kReason = 22;
  std::vector<std::string> lines;
  lines.push_back(Column("Removed", kWhen) + Column("Database", kDatabase) + Column("File", kFile) +
                  Column("Reason", kReason) + "Description");
  for (const JournalRemoval& removal : removals) {
    lines.push_back(Column(LocalSecondsText(removal.time), kWhen) +
                    Column(display.Show(removal.database), kDatabase) +
                    Column(display.Show(Trim(removal.record.Text(F::kFileName))), kFile) +
                    Column(RemovalReasonText(removal.reason), kReason) +
                    display.Show(Trim(removal.record.Text(F::kShortDesc))));
  }
  return lines;
}

}  // namespace marlwick
