#pragma once

#include <optional>
#include <string>
#include <utility>

#include "common/run_context.h"

namespace marlwick {

// What every new file of one database takes from board files that a scan of the database
// does not change: the uploader (record 1 of USERFILE.DAT), the system id of network 1 and
// whether the database's NAME.NET marker is there. Each is read at the first new file that
// asks and kept for the rest of the database. A failed read keeps nothing: the next file reads
// again, so the error log gets one line per file as when every file read them.
class DatabaseUploadValues {
 public:
  DatabaseUploadValues(RunContext& context, std::string network_marker)
      : context_(context), network_marker_(std::move(network_marker)) {}

  // The user name of record 1 of USERFILE.DAT, trimmed; "" after a logged failure.
  const std::string& Uploader();
  // The "systemid" entry of NET.1 as GetNetEntry gives it; "" after a logged failure.
  const std::string& SystemId();
  bool NetworkMarkerExists();

 private:
  RunContext& context_;
  std::string network_marker_;
  std::optional<std::string> uploader_;
  std::optional<std::string> system_id_;
  std::optional<bool> network_marker_exists_;
  std::string blank_;
};

}  // namespace marlwick
