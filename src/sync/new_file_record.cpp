/*
 * Builds the fixed-layout record of a newly found file, along with the texts that go into it: the
 * clamped size, the system id's leading number and the weekday-led upload date. NewFileRecord
 * fills the fields in turn from the upload values, the clock, the sequence counter and the file's
 * attributes.
 */
#include "sync/new_file_record.h"

#include <cstdio>
#include <limits>

#include "board/sequence_number.h"
#include "common/date_time.h"
#include "common/text.h"
#include "common/trap.h"

namespace marlwick {
namespace {

using F = FileRecordLayout;

}  // namespace

int32_t FileSizeFieldValue(uint64_t length) {
  constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
  // A length of 3,000,000,000 gives 2,147,483,647, and smaller lengths pass through unchanged.
  return static_cast<int32_t>(length < kLargest ? length : kLargest);
}

int32_t FileSizeField(Env& env, const std::string& path) {
  FileAttributes attributes;
  ThrowIfFailed(env.GetAttributes(path, &attributes));
  return FileSizeFieldValue(attributes.size);
}

std::string LeadingNumberText(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return "0";
  std::string sign;
  // A plus sign is consumed but dropped; only a minus is kept in the result.
  if (text[i] == '+' || text[i] == '-') sign = text[i++] == '-' ? "-" : "";
  std::string whole, fraction;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') fraction += text[i++];
  }
  // Worked example: " 007.500" gives "7.5", "-0.0" gives "0", and "abc" gives "0".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  // When the fraction is all zeros, find_last_not_of gives npos, and npos + 1 wraps to 0, which
  // clears it.
  fraction.erase(fraction.find_last_not_of('0') + 1);
  if (whole.empty()) whole = "0";
  if (whole == "0" && fraction.empty()) return "0";
  return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

std::string UploadDateText(const LocalTime& t) {
  char text[64];
  // snprintf truncates at the buffer's 64 bytes instead of writing past them.
  std::snprintf(text, sizeof text, "%s %s %02d, %04d %02d:%02d:%02d", WeekdayName(t.weekday),
                MonthName(t.month), t.day, t.year, t.hour, t.minute, t.second);
  return text;
}

FileRecord NewFileRecord(RunContext& context, DatabaseUploadValues& values,
                         const std::string& db_name, const std::string& key,
                         const std::string& file_path, const std::string& short_description) {
  Env& env = context.env;
  bool failed = false;  // the reader logs its own failure and gives 0
  FileRecord record;
  record.SetInt(F::kInt32At0, 1);
  record.SetText(F::kUploader, values.Uploader());
  record.SetText(F::kSystemId, LeadingNumberText(values.SystemId()));
  record.SetInt(F::kInt16At248, 1);
  record.SetInt(F::kUploadTime, GetUnixTime(env, 0));
  record.SetInt(F::kSeqNum, GetSeqNum(context, failed));
  record.SetText(F::kShortDesc, short_description);
  record.SetText(F::kUploadDate, UploadDateText(env.Now()) + " " + GetTimeZoneOffset(env));
  // A file whose attributes cannot be read throws here, so no record is returned for it.
  record.SetInt(F::kFileSize, FileSizeField(env, file_path));
  record.SetText(F::kFileName, key);
  record.SetText(F::kDbName, db_name);
  return record;
}

}  // namespace marlwick
