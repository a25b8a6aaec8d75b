/*
 * Reads DBGROUP.CFG and DATABASE.CFG whole, then walks the groups in file order and hands each
 * selected database of each file group to the scan's hooks, together with a running WalkPosition.
 * The "n of N" total is counted once, from the copy of DATABASE.CFG read at the start. Each file
 * group then reads DATABASE.CFG again, so the walk sees the file as it is at that moment. The
 * count and the walk apply the same selection test.
 */
#include "board/database_walk.h"

#include <optional>
#include <vector>

#include "board/record_file.h"
#include "common/board_paths.h"
#include "common/file_helpers.h"
#include "common/text.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

bool IsSelected(const RunContext& context, const DatabaseWalkHooks& hooks,
                const DatabaseRecord& database, const std::string& group_code) {
  // GroupCode has already upper-cased the code passed in, so the comparison ignores case on both
  // sides.
  return UpperCase(database.Text(DatabaseRecordLayout::kGroup)) == group_code &&
         (database.Int(DatabaseRecordLayout::kCdRom) == 0 || context.options.ScanCDROMs ||
          hooks.every_cd_rom);
}

bool IsFileGroup(const DbGroupRecord& group) {
  return UpperCase(group.Text(DbGroupRecordLayout::kGroupType)) == "F";
}

std::string GroupCode(const DbGroupRecord& group) {
  return UpperCase(group.Text(DbGroupRecordLayout::kGroup));
}

// Every record of the record file at `path`.
template <typename Record>
Status ReadAll(Env& env, const std::string& path, std::vector<Record>* records) {
  records->clear();
  std::optional<RecordFileReader> reader;
  int64_t count = 0;
  Status s = RecordFileReader::Open(env, path, Record::kSize, &reader);
  if (s.ok()) s = reader->Count(&count);
  for (int64_t number = 1; s.ok() && number <= count; ++number) {
    // Each read fills a slot appended just before it. The first failure stops the loop and is
    // returned to the caller.
    s = reader->ReadRecord(number, &records->emplace_back());
  }
  return s;
}

// How many databases the walk will hand over, for "n of N".
int64_t CountSelectedDatabases(const RunContext& context, const DatabaseWalkHooks& hooks,
                               const std::vector<DbGroupRecord>& groups,
                               const std::vector<DatabaseRecord>& databases) {
  int64_t selected = 0;
  for (const DbGroupRecord& group : groups) {
    if (!IsFileGroup(group)) continue;
    std::string code = GroupCode(group);
    for (const DatabaseRecord& database : databases) {
      // A database that matches two file groups is counted once for each, just as the walk
      // processes it once for each.
      if (IsSelected(context, hooks, database, code)) ++selected;
    }
  }
  return selected;
}

// One file group's databases, in the order of DATABASE.CFG.
Status WalkFileGroup(RunContext& context, const std::string& databases_path,
                     const std::string& group_code, WalkPosition& position,
                     const DatabaseWalkHooks& hooks) {
  // Read anew for each file group, so that the walk sees the file as it is at this moment.
  std::vector<DatabaseRecord> databases;
  Status s = ReadAll(context.env, databases_path, &databases);
  if (!s.ok()) return s;
  // StopRequested is checked before each record, so a stop takes effect between databases and
  // never inside a hook.
  for (size_t i = 0; i < databases.size() && context.StopRequested == 0; ++i) {
    DatabaseRecord& database = databases[i];
    if (IsSelected(context, hooks, database, group_code)) {
      // Only this freshly read copy is normalised; DATABASE.CFG itself is not rewritten.
      database.SetText(DatabaseRecordLayout::kPath,
                       NormalizeDatabasePath(database.Text(DatabaseRecordLayout::kPath)));
      // The number goes up before the hook runs, so the hook sees its own database included in
      // database_number.
      ++position.database_number;
      if (hooks.process_database) hooks.process_database(database, position);
    }
    if (hooks.after_database) hooks.after_database(position);
  }
  return Status::OK();
}

}  // namespace

Status WalkDatabases(RunContext& context, const DatabaseWalkHooks& hooks, bool* walked) {
  *walked = false;
  std::string groups_path = BoardFilePath(context.SysPaths.HomePath, kDbGroupFileName);
  std::string databases_path = BoardFilePath(context.SysPaths.HomePath, kDatabaseFileName);
  if (!FileExists(context.env, databases_path) || !FileExists(context.env, groups_path)) {
    return Status::OK();
  }
  std::vector<DbGroupRecord> groups;
  std::vector<DatabaseRecord> databases;
  Status s = ReadAll(context.env, groups_path, &groups);
  if (s.ok()) s = ReadAll(context.env, databases_path, &databases);
  if (!s.ok()) return s;
  *walked = true;
  WalkPosition position;
  position.group_count = static_cast<int64_t>(groups.size());
  position.database_count = CountSelectedDatabases(context, hooks, groups, databases);
  for (position.group_number = 1;
       position.group_number <= position.group_count && context.StopRequested == 0;
       ++position.group_number) {
    // group_number counts from 1, which is why the index is one less.
    const DbGroupRecord& group = groups[static_cast<size_t>(position.group_number - 1)];
    if (IsFileGroup(group)) {
      s = WalkFileGroup(context, databases_path, GroupCode(group), position, hooks);
      if (!s.ok()) return s;
    }
    // Runs after every group record, including groups that are not file groups and file groups
    // whose databases were all skipped.
    if (hooks.after_group) hooks.after_group(position);
  }
  return Status::OK();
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
