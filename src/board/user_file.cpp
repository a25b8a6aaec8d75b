/*
 * Reads one user record from USERFILE.DAT in DataPath through RecordFileReader. This runs inside a
 * trap that logs any thrown failure and reports it through `failed`.
 */
#include "board/user_file.h"

#include "board/record_file.h"
#include "common/board_paths.h"
#include "common/trap.h"

namespace marlwick {

UserRecord GetUser(RunContext& context, int32_t record_number, bool& failed) {
  UserRecord result;
  bool completed = false;
  TrapAndLog(context, "GetUser", "modHOLT", [&] {
    std::optional<RecordFileReader> users;
    ThrowIfFailed(RecordFileReader::Open(context.env,
                                         BoardFilePath(context.SysPaths.DataPath, kUserFileName),
                                         UserRecord::kSize, &users));
    UserRecord read;
    ThrowIfFailed(users->ReadRecord(record_number, &read));
    // Copied out only after the read succeeded, so a failure leaves `result` blank.
    result = read;
    completed = true;
  });
  failed = !completed;
  return result;
}

}  // namespace marlwick
