#pragma once

#include <string>
#include <string_view>

namespace marlwick {

// Told of what a run writes to its logs as it writes it, for an account of the run that
// says exactly what the logs say (a run report, the board check).
class RunRecorder {
 public:
  virtual ~RunRecorder() = default;
  // A run-log entry (see MarlwickLog), with its texts as given.
  virtual void Entry(const std::string& file_name, const std::string& db_name,
                     const std::string& description, bool added) = 0;
  // A failure as the error log takes it.
  virtual void Failure(std::string_view procedure, std::string_view module,
                       std::string_view description) = 0;
  // A scan begins or ends its work on one database (its name trimmed and upper-cased): the
  // failures in between are that database's.
  virtual void DatabaseBegun(const std::string& name) = 0;
  virtual void DatabaseEnded() = 0;
};

}  // namespace marlwick
