#include "board/database_walk.h"

#include <vector>

#include "board/record_file.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

bool IsSelected(const RunContext& context, const DatabaseRecord& database,
                const std::string& group_code) {
  return UpperCase(database.Text(DatabaseRecordLayout::kGroup)) == group_code &&
         (database.Int(DatabaseRecordLayout::kCdRom) == 0 || context.options.ScanCDROMs);
}

bool IsFileGroup(const DbGroupRecord& group) {
  return UpperCase(group.Text(DbGroupRecordLayout::kGroupType)) == "F";
}

std::string GroupCode(const DbGroupRecord& group) {
  return UpperCase(group.Text(DbGroupRecordLayout::kGroup));
}

// How many databases the walk will hand over, for "n of N": a second reading of the two
// small configuration files, never of a database.
int64_t CountSelectedDatabases(RunContext& context, RecordFileReader& groups, int64_t group_count,
                               const std::string& databases_path) {
  RecordFileReader reader(context.env, databases_path, DatabaseRecord::kSize);
  std::vector<DatabaseRecord> databases;
  for (int64_t number = 1, count = reader.Count(); number <= count; ++number) {
    databases.push_back(DatabaseRecord::FromBytes(reader.Read(number)));
  }
  int64_t selected = 0;
  for (int64_t number = 1; number <= group_count; ++number) {
    DbGroupRecord group = DbGroupRecord::FromBytes(groups.Read(number));
    if (!IsFileGroup(group)) continue;
    std::string code = GroupCode(group);
    for (const DatabaseRecord& database : databases) {
      if (IsSelected(context, database, code)) ++selected;
    }
  }
  return selected;
}

void WalkFileGroup(RunContext& context, const std::string& databases_path,
                   const std::string& group_code, WalkPosition& position,
                   const DatabaseWalkHooks& hooks) {
  // Opened anew for each file group, so that the count is the file's length at this moment.
  RecordFileReader databases(context.env, databases_path, DatabaseRecord::kSize);
  int64_t count = databases.Count();
  for (int64_t number = 1; number <= count && context.StopRequested == 0; ++number) {
    DatabaseRecord database = DatabaseRecord::FromBytes(databases.Read(number));
    if (IsSelected(context, database, group_code)) {
      database.SetText(DatabaseRecordLayout::kPath,
                       NormalizeDatabasePath(database.Text(DatabaseRecordLayout::kPath)));
      ++position.database_number;
      if (hooks.process_database) hooks.process_database(database, position);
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
  position.database_count =
      CountSelectedDatabases(context, groups, position.group_count, databases_path);
  for (position.group_number = 1;
       position.group_number <= position.group_count && context.StopRequested == 0;
       ++position.group_number) {
    DbGroupRecord group = DbGroupRecord::FromBytes(groups.Read(position.group_number));
    if (IsFileGroup(group)) {
      WalkFileGroup(context, databases_path, GroupCode(group), position, hooks);
    }
    if (hooks.after_group) hooks.after_group(position);
  }
  return true;
}

std::string NormalizeDatabasePath(std::string_view path) {
  std::string normalized = Trim(path);
  while (!normalized.empty() && IsPathSeparator(normalized.back()) && !IsBoardRoot(normalized)) {
    normalized.pop_back();
    normalized = Trim(normalized);
  }
  return normalized;
}

}  // namespace marlwick
