/*
 * Collects what the recorder's calls report, with one DatabaseAccount per database in first-met
 * order, found again by name through index_. DatabaseBegun and DatabaseEnded mark the current
 * database, so failures between them go to it and all others to other_failures_. Entry files each
 * entry under its own database name instead.
 */
#include "shell/run_account.h"

#include "common/text.h"
#include "platform/text_encoding.h"
#include "sync/database_scan.h"

namespace marlwick {

void RunAccount::Clear() {
  databases_.clear();
  index_.clear();
  other_failures_.clear();
  current_ = -1;
}

const DatabaseAccount* RunAccount::Find(const std::string& name) const {
  auto found = index_.find(name);
  // The pointer points into databases_ and stays valid only until Database adds another account.
  return found == index_.end() ? nullptr : &databases_[found->second];
}

DatabaseAccount& RunAccount::Database(const std::string& name) {
  // emplace inserts only a new name, with the next free index, so a repeated name returns its
  // existing account.
  auto [found, inserted] = index_.emplace(name, databases_.size());
  if (inserted) databases_.push_back(DatabaseAccount{name, {}, {}, false, {}});
  return databases_[found->second];
}

void RunAccount::Entry(const std::string& file_name, const std::string& db_name,
                       const std::string& description, bool added) {
  DatabaseAccount& database = Database(UpperCase(Trim(db_name)));
  std::string name = UpperCase(Trim(file_name));
  std::string text = Trim(description);
  // The locked-database entry sets the flag instead of being listed as a removed file.
  if (!added && name == "ERROR" && text == kLockedDatabaseText) {
    database.locked = true;
    return;
  }
  (added ? database.added : database.removed).push_back(LoggedFile{name, text});
}

void RunAccount::Failure(std::string_view procedure, std::string_view module,
                         std::string_view description) {
  LoggedFailure failure{std::string(procedure), std::string(module), std::string(description)};
  if (current_ >= 0) {
    databases_[static_cast<size_t>(current_)].failures.push_back(std::move(failure));
  } else {
    other_failures_.push_back(std::move(failure));
  }
}

void RunAccount::DatabaseBegun(const std::string& name) {
  Database(name);
  // Database(name) has just made sure the key exists, so this lookup inserts nothing.
  current_ = static_cast<long>(index_[name]);
}

}  // namespace marlwick
