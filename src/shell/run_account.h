#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/run_recorder.h"

namespace marlwick {

// A run-log entry of a file: its name and short description as the entry gives them.
struct LoggedFile {
  std::string file_name;
  std::string description;
};

// A failure as the error log has it.
struct LoggedFailure {
  std::string procedure;
  std::string module;
  std::string text;
};

// What a run's logs said of one database.
struct DatabaseAccount {
  std::string name;  // trimmed, upper case
  std::vector<LoggedFile> added;
  // A database emptied because its directory is gone has one entry, "*.*", whose description
  // is the directory, as in the run log.
  std::vector<LoggedFile> removed;
  bool locked = false;  // the run log's "Database file was locked..." entry
  std::vector<LoggedFailure> failures;
};

// What a run's logs said, database by database in the order the scans first met them, and
// the failures outside any database's work.
class RunAccount : public RunRecorder {
 public:
  // Forgets what was said, for the next run. Until then a failure of start-up stays, for the
  // first run to answer for as its summary does.
  void Clear();

  const std::vector<DatabaseAccount>& databases() const { return databases_; }
  const std::vector<LoggedFailure>& other_failures() const { return other_failures_; }
  // Null when no scan met the database.
  const DatabaseAccount* Find(const std::string& name) const;

  // RunRecorder
  void Entry(const std::string& file_name, const std::string& db_name,
             const std::string& description, bool added) override;
  void Failure(std::string_view procedure, std::string_view module,
               std::string_view description) override;
  void DatabaseBegun(const std::string& name) override;
  void DatabaseEnded() override { current_ = -1; }

 private:
  DatabaseAccount& Database(const std::string& name);

  std::vector<DatabaseAccount> databases_;
  std::unordered_map<std::string, size_t> index_;
  std::vector<LoggedFailure> other_failures_;
  long current_ = -1;  // the index of the database being worked on
};

}  // namespace marlwick
