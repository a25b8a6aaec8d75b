/*
 * Encodes journal entries as framed bodies and decodes a journal's bytes back into removals and
 * retirements. Framed puts each body's length and FNV-1a check in front of it. DecodeJournal walks
 * the frames from the header on and stops at the first one that is short, oversize, fails its
 * check or does not decode. It records in whole_size where the good entries end.
 * OutstandingRemovals then pairs removals with retirements by id.
 */
#include "board/removal_journal_format.h"

#include <unordered_set>

#include "common/byte_reader.h"
#include "platform/fnv1a.h"

namespace marlwick {
namespace {

constexpr char kRemovalKind = 'R';
constexpr char kRetirementKind = 'X';

uint64_t CheckOf(std::string_view body) {
  Fnv1a hash;
  hash.AddBytes(body);
  return hash.value();
}

std::string Framed(const std::string& body) {
  std::string entry;
  PutWord(entry, body.size(), 4);
  PutWord(entry, CheckOf(body), 8);
  return entry + body;
}

// The ranges match the enum values: 1 to 4 for RemovalReason, 1 to 3 for RetireReason.
bool KnownReason(uint64_t value) { return value >= 1 && value <= 4; }
bool KnownRetireReason(uint64_t value) { return value >= 1 && value <= 3; }

bool DecodeRemoval(ByteReader& in, JournalRemoval* removal) {
  uint64_t time = 0, reason = 0, name_length = 0, description_length = 0;
  std::string record;
  if (!in.Word(8, &removal->id) || !in.Word(8, &time) || !in.Word(1, &reason) ||
      !KnownReason(reason) || !in.Word(1, &name_length) ||
      !in.Bytes(name_length, &removal->database) || !in.Bytes(FileRecord::kSize, &record) ||
      !in.Word(4, &description_length) || !in.Bytes(description_length, &removal->description)) {
    return false;
  }
  removal->time = static_cast<int64_t>(time);
  removal->reason = static_cast<RemovalReason>(reason);
  removal->record = FileRecord::FromBytes(record);
  // The body must be used up exactly; trailing bytes make the entry fail.
  return in.AtEnd();
}

bool DecodeRetirement(ByteReader& in, JournalRetirement* retirement) {
  uint64_t why = 0;
  if (!in.Word(8, &retirement->id) || !in.Word(1, &why) || !KnownRetireReason(why)) return false;
  retirement->why = static_cast<RetireReason>(why);
  return in.AtEnd();
}

}  // namespace

const char* RemovalReasonText(RemovalReason reason) {
  switch (reason) {
    case RemovalReason::kFileGone:
      return "file gone";
    case RemovalReason::kDirectoryGone:
      return "directory gone";
    case RemovalReason::kOfflineDeleted:
      return "offline record deleted";
    case RemovalReason::kNoFileName:
      return "no file name";
  }
  return "";
}

std::string EncodeRemoval(const JournalRemoval& removal) {
  std::string body(1, kRemovalKind);
  PutWord(body, removal.id, 8);
  PutWord(body, static_cast<uint64_t>(removal.time), 8);
  PutWord(body, static_cast<uint8_t>(removal.reason), 1);
  // Cut to 255 bytes so that the length fits its one byte.
  std::string name = removal.database.substr(0, 255);
  PutWord(body, name.size(), 1);
  body += name;
  body += removal.record.bytes();
  // With both cuts the largest body is 19 fixed bytes, 255 of name, 582 of record, 4 of length and
  // 16 MiB of description: 860 + 16,777,216 bytes, well under kJournalBodyLimit.
  std::string_view description =
      std::string_view(removal.description).substr(0, kJournalDescriptionLimit);
  PutWord(body, description.size(), 4);
  body += description;
  return Framed(body);
}

std::string EncodeRetirement(const JournalRetirement& retirement) {
  std::string body(1, kRetirementKind);
  PutWord(body, retirement.id, 8);
  PutWord(body, static_cast<uint8_t>(retirement.why), 1);
  return Framed(body);
}

JournalContent DecodeJournal(std::string_view bytes) {
  JournalContent content;
  content.size = bytes.size();
  // A wrong header leaves whole_size at 0 while size counts every byte.
  if (bytes.substr(0, kJournalHeaderSize) != kJournalHeader) return content;
  size_t at = kJournalHeaderSize;
  content.whole_size = at;
  while (bytes.size() - at >= kJournalEntryFrame) {
    ByteReader frame(bytes.substr(at, kJournalEntryFrame));
    uint64_t length = 0, check = 0;
    frame.Word(4, &length);
    frame.Word(8, &check);
    // A zero length counts as damage, since every body has at least its kind byte; body[0] below
    // relies on that.
    if (length == 0 || length > kJournalBodyLimit ||
        bytes.size() - at - kJournalEntryFrame < length) {
      break;
    }
    std::string_view body = bytes.substr(at + kJournalEntryFrame, length);
    if (CheckOf(body) != check) break;
    ByteReader in(body.substr(1));
    if (body[0] == kRemovalKind) {
      JournalRemoval removal;
      if (!DecodeRemoval(in, &removal)) break;
      content.removals.push_back(std::move(removal));
    } else if (body[0] == kRetirementKind) {
      JournalRetirement retirement;
      if (!DecodeRetirement(in, &retirement)) break;
      content.retirements.push_back(retirement);
    }
    // A body of another kind is passed over but still counted as whole. Example: a 16-byte header
    // plus one retirement (12-byte frame, 10-byte body) gives a whole_size of 38.
    at += kJournalEntryFrame + length;
    content.whole_size = at;
  }
  return content;
}

std::vector<JournalRemoval> OutstandingRemovals(JournalContent content) {
  std::unordered_set<uint64_t> retired;
  for (const JournalRetirement& retirement : content.retirements) retired.insert(retirement.id);
  std::vector<JournalRemoval> outstanding;
  for (JournalRemoval& removal : content.removals) {
    // A retirement whose id matches no removal changes nothing, and the removals keep their order.
    if (retired.count(removal.id) == 0) outstanding.push_back(std::move(removal));
  }
  return outstanding;
}

}  // namespace marlwick
