#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/file_record.h"

namespace marlwick {

// MARLWICK.JNL, the removal journal in the home directory: every record a run removed, with
// its description, so that it can be put back. This program's own file; the board's programs
// never read it.
//
//   journal := header entry*
//   header  := "MARLWICK.JNL 1" CR LF                      (16 bytes)
//   entry   := length:u32 check:u64 body[length]          (little-endian)
//   check   := FNV-1a (64 bits) of the body
//   body    := removal | retirement
//   removal := 'R' id:u64 time:i64 reason:u8 name_length:u8 name[name_length]
//              record[582] description_length:u32 description[description_length]
//   retirement := 'X' id:u64 why:u8
//
// `time` is the run's local time as seconds since 1970 (as the board counts UploadTime),
// `name` the database's name, `record` the 582 bytes as they stood in the live NAME.DAT and
// `description` the bytes its DescOffset and DescLength pointed at; the file's last known size
// is the record's FileSize. A retirement withdraws the removal of the same id: not applied
// after all (the board held the database), put back by a restore, or taken by a moved file.
//
// Entries are only ever appended. An entry cut short, or one whose check fails or whose body
// does not read as above, ends the journal: it and everything after it are ignored, and cut by
// the next run that writes. A whole entry of another kind (a later version's) is passed over.
inline constexpr char kJournalHeader[] = "MARLWICK.JNL 1\r\n";
inline constexpr size_t kJournalHeaderSize = sizeof kJournalHeader - 1;
inline constexpr size_t kJournalEntryFrame = 4 + 8;
// No entry reaches this; a longer length is a damaged entry.
inline constexpr uint32_t kJournalBodyLimit = uint32_t{64} << 20;
// A description is kept to this many bytes: only a damaged record points at more (its
// DescLength), and the entry must stay within kJournalBodyLimit.
inline constexpr size_t kJournalDescriptionLimit = size_t{16} << 20;

enum class RemovalReason : uint8_t {
  kFileGone = 1,        // the record's file is no longer in its directory
  kDirectoryGone = 2,   // the database's directory is gone: the database was emptied
  kOfflineDeleted = 3,  // an offline record whose file is missing, with DeleteOffline on
  kNoFileName = 4,      // a record without a file name
};

enum class RetireReason : uint8_t {
  kNotApplied = 1,   // the database kept the record after all
  kRestored = 2,     // put back by a restore
  kTakenByMove = 3,  // its description went to the same file found in another database
};

struct JournalRemoval {
  uint64_t id = 0;
  int64_t time = 0;
  RemovalReason reason = RemovalReason::kFileGone;
  std::string database;
  FileRecord record;
  std::string description;
};

struct JournalRetirement {
  uint64_t id = 0;
  RetireReason why = RetireReason::kNotApplied;
};

// "file gone", "directory gone", "offline record deleted", "no file name"
const char* RemovalReasonText(RemovalReason reason);

// One entry as the journal holds it, frame included.
std::string EncodeRemoval(const JournalRemoval& removal);
std::string EncodeRetirement(const JournalRetirement& retirement);

// The journal's whole entries read from its bytes (header included), in order; `whole_size`
// is where the last whole entry ends, 0 when even the header is missing or wrong.
struct JournalContent {
  std::vector<JournalRemoval> removals;
  std::vector<JournalRetirement> retirements;
  uint64_t whole_size = 0;
  uint64_t size = 0;  // all the bytes read: more than whole_size when the last entry is torn
};
JournalContent DecodeJournal(std::string_view bytes);

// The removals no retirement has withdrawn, in the journal's order.
std::vector<JournalRemoval> OutstandingRemovals(JournalContent content);

}  // namespace marlwick
