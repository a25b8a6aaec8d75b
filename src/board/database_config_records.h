#pragma once

#include <array>

#include "board/record_layout.h"

namespace marlwick {

inline constexpr char kDbGroupFileName[] = "DBGROUP.CFG";
inline constexpr char kDatabaseFileName[] = "DATABASE.CFG";

// One record of DBGROUP.CFG. Only the two codes are read; the rest stays as stored.
struct DbGroupRecordLayout {
  static constexpr size_t kRecordSize = 128;

  // "F" in either case marks a group of file databases.
  static constexpr FieldSpec kGroupType{"GroupType", 0, 1, FieldKind::kText};
  static constexpr FieldSpec kGroup{"Group", 1, 1, FieldKind::kText};

  static constexpr std::array<FieldSpec, 6> kFields = {{
      kGroupType,
      kGroup,
      {"", 2, 65, FieldKind::kText},
      {"", 67, 2, FieldKind::kText},
      {"", 69, 8, FieldKind::kBytes},
      {"", 77, 51, FieldKind::kText},
  }};
};
static_assert(FieldsTile(DbGroupRecordLayout::kFields, DbGroupRecordLayout::kRecordSize));

using DbGroupRecord = BoardRecord<DbGroupRecordLayout>;

// One record of DATABASE.CFG.
struct DatabaseRecordLayout {
  static constexpr size_t kRecordSize = 131;

  // The database's files are NAME.DAT, NAME.BIN and NAME.NET, NAME trimmed and upper-cased.
  static constexpr FieldSpec kName{"Name", 0, 8, FieldKind::kText};
  // The directory that holds the database's files.
  static constexpr FieldSpec kPath{"Path", 8, 32, FieldKind::kText};
  static constexpr FieldSpec kGroup{"Group", 74, 1, FieldKind::kText};
  // 1: hatched files go to VALIDATE.0 instead of SPOOL.NET.
  static constexpr FieldSpec kValidateHatch{"ValidateHatch", 97, 2, FieldKind::kInt16};
  // Non-zero: on a CD-ROM, passed over unless CD-ROMs are to be scanned.
  static constexpr FieldSpec kCdRom{"CdRom", 101, 2, FieldKind::kInt16};

  static constexpr std::array<FieldSpec, 11> kFields = {{
      kName,
      kPath,
      {"", 40, 32, FieldKind::kText},
      {"", 72, 2, FieldKind::kInt16},
      kGroup,
      {"", 75, 22, FieldKind::kBytes},
      kValidateHatch,
      {"", 99, 2, FieldKind::kBytes},
      kCdRom,
      {"", 103, 1, FieldKind::kText},
      {"", 104, 27, FieldKind::kText},
  }};
};
static_assert(FieldsTile(DatabaseRecordLayout::kFields, DatabaseRecordLayout::kRecordSize));

using DatabaseRecord = BoardRecord<DatabaseRecordLayout>;

}  // namespace marlwick
