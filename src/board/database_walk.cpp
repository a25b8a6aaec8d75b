#include "board/database_walk.h"

#include "board/record_file.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsRoot(std::string_view path) {
  if (path.size() == 1) return IsSeparator(path[0]);
  return path.size() == 3 && path[1] == ':' && IsSeparator(path[2]);
}

void WalkFileGroup(RunContext& context, const std::string& databases_path,
                   const std::string& group_code, const WalkPosition& position,
                   const DatabaseWalkHooks& hooks) {
  // Opened anew for each file group, so that the count is the file's length at this moment.
  RecordFileReader databases(context.env, databases_path, DatabaseRecord::kSize);
  int64_t count = databases.Count();
  for (int64_t number = 1; number <= count && context.StopRequested == 0; ++number) {
    DatabaseRecord database = DatabaseRecord::FromBytes(databases.Read(number));
    bool selected = UpperCase(database.Text(DatabaseRecordLayout::kGroup)) == group_code &&
                    (database.Int(DatabaseRecordLayout::kCdRom) == 0 || context.options.ScanCDROMs);
    if (selected) {
      database.SetText(DatabaseRecordLayout::kPath,
                       NormalizeDatabasePath(database.Text(DatabaseRecordLayout::kPath)));
      if (hooks.process_database) hooks.process_database(database);
    }
    if (hooks.after_database) hooks.after_database(position);
  }
}

}  // namespace

bool WalkDatabases(RunContext& context, const DatabaseWalkHooks& hooks) {
  std::string groups_path = BoardFilePath(context.SysPaths.HomePath, kDbGroupFileName);
  std::string databases_path = BoardFilePath(context.SysPaths.HomePath, kDatabaseFileName);
  if (!FileExists(context.env, databases_path) || !FileExists(context.env, groups_path)) {
    return false;
  }
  RecordFileReader groups(context.env, groups_path, DbGroupRecord::kSize);
  WalkPosition position;
  position.group_count = groups.Count();
  for (position.group_number = 1;
       position.group_number <= position.group_count && context.StopRequested == 0;
       ++position.group_number) {
    DbGroupRecord group = DbGroupRecord::FromBytes(groups.Read(position.group_number));
    if (UpperCase(group.Text(DbGroupRecordLayout::kGroupType)) == "F") {
      WalkFileGroup(context, databases_path, UpperCase(group.Text(DbGroupRecordLayout::kGroup)),
                    position, hooks);
    }
    if (hooks.after_group) hooks.after_group(position);
  }
  return true;
}

std::string NormalizeDatabasePath(std::string_view path) {
  std::string normalized = Trim(path);
  while (!normalized.empty() && IsSeparator(normalized.back()) && !IsRoot(normalized)) {
    normalized.pop_back();
    normalized = Trim(normalized);
  }
  return normalized;
}

}  // namespace marlwick
