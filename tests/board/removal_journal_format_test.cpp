/*
 * Checks the removal journal's byte format: a header, then encoded removal and retirement entries,
 * read back by DecodeJournal into the removals found and whole_size, the length of the prefix it
 * accepted. OutstandingRemovals drops removals whose id a retirement names. The second test checks
 * that decoding stops at the first cut or altered entry and keeps the entries before it.
 */
#include "board/removal_journal_format.h"

#include <gtest/gtest.h>

namespace marlwick {
namespace {

// Only id and file name vary, so two entries built with the same arguments carry equal record
// bytes for comparison.
JournalRemoval Removal(uint64_t id, const std::string& name) {
  JournalRemoval removal;
  removal.id = id;
  removal.time = 1172757909;
  removal.reason = RemovalReason::kOfflineDeleted;
  removal.database = "UPLOADS";
  removal.record.SetText(FileRecordLayout::kFileName, name);
  removal.description = "line one\r\nline two\r\n";
  return removal;
}

TEST(RemovalJournalFormatTest, EntriesReadBackAndRetirementsWithdrawThem) {
  std::string bytes = std::string(kJournalHeader) + EncodeRemoval(Removal(7, "A.ZIP")) +
                      EncodeRemoval(Removal(8, "B.ZIP")) +
                      EncodeRetirement({7, RetireReason::kRestored});
  JournalContent content = DecodeJournal(bytes);
  EXPECT_EQ(content.whole_size, bytes.size());
  ASSERT_EQ(content.removals.size(), 2u);
  EXPECT_EQ(content.removals[1].record.bytes(), Removal(8, "B.ZIP").record.bytes());
  EXPECT_EQ(content.removals[1].description, "line one\r\nline two\r\n");
  EXPECT_EQ(content.removals[1].reason, RemovalReason::kOfflineDeleted);
  EXPECT_EQ(content.removals[1].time, 1172757909);
  // The retirement of id 7 withdraws it, leaving only id 8.
  std::vector<JournalRemoval> outstanding = OutstandingRemovals(content);
  ASSERT_EQ(outstanding.size(), 1u);
  EXPECT_EQ(outstanding[0].id, 8u);
}

TEST(RemovalJournalFormatTest, ADamagedOrTornEntryEndsTheJournal) {
  std::string first = std::string(kJournalHeader) + EncodeRemoval(Removal(1, "A.ZIP"));
  std::string second = EncodeRemoval(Removal(2, "B.ZIP"));
  // Cut anywhere inside the second entry, or with any byte of it changed.
  for (size_t cut = 0; cut < second.size(); ++cut) {
    JournalContent content = DecodeJournal(first + second.substr(0, cut));
    ASSERT_EQ(content.removals.size(), 1u) << cut;
    EXPECT_EQ(content.whole_size, first.size()) << cut;
    std::string changed = second;
    changed[cut] = static_cast<char>(changed[cut] ^ 0x20);
    // The altered entry stops decoding, so the intact copy after it is not read either.
    EXPECT_EQ(DecodeJournal(first + changed + second).removals.size(), 1u) << cut;
  }
  // With this header text in front, or with no bytes at all, nothing is accepted.
  EXPECT_EQ(DecodeJournal("MARLWICK.JNL 2\r\n" + second).whole_size, 0u);
  EXPECT_EQ(DecodeJournal("").whole_size, 0u);
}

}  // namespace
}  // namespace marlwick
