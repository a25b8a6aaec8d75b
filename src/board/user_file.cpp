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
    std::string bytes;
    ThrowIfFailed(RecordFileReader::Open(context.env,
                                         BoardFilePath(context.SysPaths.DataPath, kUserFileName),
                                         UserRecord::kSize, &users));
    ThrowIfFailed(users->Read(record_number, &bytes));
    result = UserRecord::FromBytes(bytes);
    completed = true;
  });
  failed = !completed;
  return result;
}

}  // namespace marlwick
