#pragma once

#include <string>

#include "board/file_record.h"
#include "common/run_context.h"
#include "sync/database_upload_values.h"

namespace marlwick {

// The two descriptions of a new file.
struct NewFileDescriptions {
  std::string long_description;
  std::string short_description;
};

// A new file's record: the board's values for a fresh upload (uploader and system id from
// `values`, upload time and date, the next sequence number), the short description cut to
// its field, the file's size and key. The description position and length are set when the
// record is written.
FileRecord NewFileRecord(RunContext& context, DatabaseUploadValues& values,
                         const std::string& db_name, const std::string& key,
                         const std::string& file_path, const std::string& short_description);

// The FileSize field's value for a file length: the length, or the field's largest value
// for a file of 2 GiB or more.
int32_t FileSizeFieldValue(uint64_t length);
// The same for the file at `path`. Throws ProcedureFailure when it cannot be queried.
int32_t FileSizeField(Env& env, const std::string& path);

// The leading number of a text as decimal text without spaces: optional sign, digits and a
// fraction, as a BASIC Val() would read it; "0" when the text does not start with a number.
std::string LeadingNumberText(const std::string& text);

// "ddd mmm dd, yyyy hh:nn:ss" of the local time.
std::string UploadDateText(const LocalTime& time);

}  // namespace marlwick
