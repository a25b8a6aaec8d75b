/*
 * Lays out the 1048-byte USERFILE.DAT record. Only the user name at bytes 0 to 39 is named. The
 * other 31 unnamed text and byte runs are listed only so the table spans the whole record.
 * UserRecord is BoardRecord over this layout.
 */
#pragma once

#include <array>

#include "board/record_layout.h"

namespace marlwick {

inline constexpr char kUserFileName[] = "USERFILE.DAT";

// One record of USERFILE.DAT. This program reads only the name; the rest is the board's and
// is kept as stored.
struct UserRecordLayout {
  static constexpr size_t kRecordSize = 1048;

  static constexpr FieldSpec kUserName{"UserName", 0, 40, FieldKind::kText};

  // Each entry starts where the one before ends: 0+40=40, 120+32=152, and so on up to
  // 920+128=1048, the record size. Changing any width means shifting every offset after it.
  static constexpr std::array<FieldSpec, 32> kFields = {{
      kUserName,
      {"", 40, 40, FieldKind::kText},
      {"", 80, 40, FieldKind::kText},
      {"", 120, 32, FieldKind::kText},
      {"", 152, 3, FieldKind::kText},
      {"", 155, 10, FieldKind::kText},
      {"", 165, 12, FieldKind::kText},
      {"", 177, 12, FieldKind::kText},
      {"", 189, 8, FieldKind::kText},
      {"", 197, 2, FieldKind::kBytes},
      {"", 199, 40, FieldKind::kText},
      {"", 239, 4, FieldKind::kBytes},
      {"", 243, 80, FieldKind::kText},
      {"", 323, 20, FieldKind::kBytes},
      {"", 343, 26, FieldKind::kText},
      {"", 369, 6, FieldKind::kBytes},
      {"", 375, 6, FieldKind::kText},
      {"", 381, 18, FieldKind::kBytes},
      {"", 399, 7, FieldKind::kText},
      {"", 406, 96, FieldKind::kText},
      {"", 502, 160, FieldKind::kText},
      {"", 662, 160, FieldKind::kText},
      {"", 822, 34, FieldKind::kBytes},
      {"", 856, 16, FieldKind::kText},
      {"", 872, 1, FieldKind::kText},
      {"", 873, 3, FieldKind::kText},
      {"", 876, 4, FieldKind::kText},
      {"", 880, 22, FieldKind::kText},
      {"", 902, 6, FieldKind::kText},
      {"", 908, 6, FieldKind::kText},
      {"", 914, 6, FieldKind::kBytes},
      {"", 920, 128, FieldKind::kText},
  }};
};
static_assert(FieldsTile(UserRecordLayout::kFields, UserRecordLayout::kRecordSize));

using UserRecord = BoardRecord<UserRecordLayout>;

}  // namespace marlwick
