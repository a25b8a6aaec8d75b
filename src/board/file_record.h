#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "board/record_layout.h"
#include "common/text.h"
#include "platform/text_encoding.h"

namespace marlwick {

// One record of a file database's record file NAME.DAT. Fields the board names carry its
// name; the others are named by kind and offset, since the scans still write some of them.
struct FileRecordLayout {
  static constexpr size_t kRecordSize = 582;

  static constexpr FieldSpec kInt32At0{"Int32At0", 0, 4, FieldKind::kInt32};
  static constexpr FieldSpec kInt32At4{"Int32At4", 4, 4, FieldKind::kInt32};
  static constexpr FieldSpec kUploader{"Uploader", 8, 40, FieldKind::kText};
  static constexpr FieldSpec kTextAt48{"TextAt48", 48, 40, FieldKind::kText};
  static constexpr FieldSpec kSystemId{"SystemId", 88, 80, FieldKind::kText};
  static constexpr FieldSpec kTextAt168{"TextAt168", 168, 80, FieldKind::kText};
  static constexpr FieldSpec kInt16At248{"Int16At248", 248, 2, FieldKind::kInt16};
  static constexpr FieldSpec kInt16At250{"Int16At250", 250, 2, FieldKind::kInt16};
  // Seconds since 1970 counted in local time.
  static constexpr FieldSpec kUploadTime{"UploadTime", 252, 4, FieldKind::kInt32};
  static constexpr FieldSpec kSeqNum{"SeqNum", 256, 4, FieldKind::kInt32};
  static constexpr FieldSpec kInt32At260{"Int32At260", 260, 4, FieldKind::kInt32};
  static constexpr FieldSpec kInt32At264{"Int32At264", 264, 4, FieldKind::kInt32};
  static constexpr FieldSpec kShortDesc{"ShortDesc", 268, 64, FieldKind::kText};
  static constexpr FieldSpec kInt16At332{"Int16At332", 332, 2, FieldKind::kInt16};
  static constexpr FieldSpec kUploadDate{"UploadDate", 334, 40, FieldKind::kText};
  // 1: offline, the record stays while the file is missing.
  static constexpr FieldSpec kOffline{"Offline", 374, 4, FieldKind::kInt32};
  static constexpr FieldSpec kFileSize{"FileSize", 378, 4, FieldKind::kInt32};
  // The file's 8.3 name in upper case: the key by which files are matched.
  static constexpr FieldSpec kFileName{"FileName", 382, 12, FieldKind::kText};
  static constexpr FieldSpec kTextAt394{"TextAt394", 394, 64, FieldKind::kText};
  static constexpr FieldSpec kInt32At458{"Int32At458", 458, 4, FieldKind::kInt32};
  static constexpr FieldSpec kInt32At462{"Int32At462", 462, 4, FieldKind::kInt32};
  static constexpr FieldSpec kInt32At466{"Int32At466", 466, 4, FieldKind::kInt32};
  static constexpr FieldSpec kDbName{"DbName", 470, 8, FieldKind::kText};
  // Position of the long description in NAME.BIN counted from 1; 0 or less: none.
  static constexpr FieldSpec kDescOffset{"DescOffset", 478, 4, FieldKind::kInt32};
  static constexpr FieldSpec kDescLength{"DescLength", 482, 4, FieldKind::kInt32};
  static constexpr FieldSpec kInt16At486{"Int16At486", 486, 2, FieldKind::kInt16};
  static constexpr FieldSpec kInt16At488{"Int16At488", 488, 2, FieldKind::kInt16};
  static constexpr FieldSpec kInt32At490{"Int32At490", 490, 4, FieldKind::kInt32};
  static constexpr FieldSpec kTextAt494{"TextAt494", 494, 24, FieldKind::kText};
  static constexpr FieldSpec kTextAt518{"TextAt518", 518, 64, FieldKind::kText};

  static constexpr std::array<FieldSpec, 30> kFields = {
      kInt32At0,   kInt32At4,   kUploader,   kTextAt48,   kSystemId,   kTextAt168,
      kInt16At248, kInt16At250, kUploadTime, kSeqNum,     kInt32At260, kInt32At264,
      kShortDesc,  kInt16At332, kUploadDate, kOffline,    kFileSize,   kFileName,
      kTextAt394,  kInt32At458, kInt32At462, kInt32At466, kDbName,     kDescOffset,
      kDescLength, kInt16At486, kInt16At488, kInt32At490, kTextAt494,  kTextAt518};
};
static_assert(FieldsTile(FileRecordLayout::kFields, FileRecordLayout::kRecordSize));

using FileRecord = BoardRecord<FileRecordLayout>;

// The key by which a record names its file, and a listed file counts as present: the
// FileName trimmed, in upper case.
inline std::string FileKeyOf(const FileRecord& record) {
  return UpperCase(Trim(record.Text(FileRecordLayout::kFileName)));
}

// Where a record's long description lies in a store of `store_size` bytes.
struct DescriptionSpan {
  uint64_t start;  // counted from 0
  size_t length;
};

// None when DescOffset or DescLength is below 1 or the description would start past the
// store's end; cut at the store's end, so that a huge DescLength never asks for more bytes
// than the store holds.
inline std::optional<DescriptionSpan> DescriptionSpanOf(const FileRecord& record,
                                                        uint64_t store_size) {
  int64_t offset = record.Int(FileRecordLayout::kDescOffset);
  int64_t length = record.Int(FileRecordLayout::kDescLength);
  if (offset < 1 || length < 1) return std::nullopt;
  uint64_t start = static_cast<uint64_t>(offset - 1);
  if (start >= store_size) return std::nullopt;
  return DescriptionSpan{start, static_cast<size_t>(std::min<uint64_t>(
                                    static_cast<uint64_t>(length), store_size - start))};
}

}  // namespace marlwick
