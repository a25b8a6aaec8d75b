#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/file_record.h"
#include "board/removal_journal.h"
#include "platform/env.h"

namespace marlwick {

// Why the database scan removes a record it looked at.
RemovalReason ReasonForRemoving(const FileRecord& record);

// Keeps in the journal every record of a database about to be emptied, with its description,
// as reasons of a directory that is gone; `ids` gets their journal ids. `records` and `store`
// are the live files, held (either may be null: missing).
Status JournalEveryRecord(RemovalJournal& journal, const std::string& db_name, File* records,
                          File* store, std::vector<uint64_t>* ids);

// Withdraws the journal's removals of `ids` (the database kept its records after all) and
// writes the withdrawal; what fails is left, since a journal entry for a record still in its
// database is only one a restore skips.
void WithdrawRemovals(RemovalJournal& journal, const std::vector<uint64_t>& ids);

// What a run says of a database that lost every record, so that the sysop hears of an
// unmounted share at once: "database TUNES lost all its 3 records (directory D:\AREAS\TUNES
// missing or empty); `marlwick --restore TUNES` puts them back", with `program` the name the
// program runs by.
std::string LostDatabaseText(const std::string& program, const std::string& db_name,
                             int64_t records, const std::string& directory);

}  // namespace marlwick
