#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marlwick {

// What a later start hands to the watcher of its board, over the board's channel (see
// Env::AskRunningCopy): one request per connection, answered once.
//
// Request: a version byte (2), a kind byte; for a synchronisation a byte 0 or 1, 1 when the
// run's report is wanted; for a restore the database's name (a length byte, 1 to 8, then the
// name) and the optional start of the time span (a byte 0 or 1, then when 1 the local seconds
// as a little-endian 64-bit number). Nothing may follow.
// Answer: a version byte (2), the exit status byte, then four texts, each a little-endian
// 32-bit length and its bytes: standard output, standard error, the summary line that a
// terminal shows, and the run's report (a JSON document; empty unless it was wanted). A
// connection that sends nothing asks only that the copy come to the front.
inline constexpr uint8_t kHandoverVersion = 2;
inline constexpr size_t kMaxHandoverRequest = 64;
// A report lists every file the run added or removed.
inline constexpr size_t kMaxHandoverAnswer = 64 * 1024 * 1024;

struct HandoverRequest {
  enum class Kind : char {
    kSynchronise = 'S',  // a synchronisation of the whole board, now
    kRestore = 'R',      // --restore DATABASE [--since WHEN]
  };
  Kind kind = Kind::kSynchronise;
  std::string database;
  std::optional<int64_t> since;
  bool report = false;  // a synchronisation's report wanted in the answer (--report)
};

struct HandoverAnswer {
  int status = 0;
  std::string output;
  std::string errors;   // shown wherever the start was made, also under cron
  std::string summary;  // shown on a terminal only, as a quiet run's summary is
  std::string report;   // the run's report, when it was wanted
};

std::string EncodeHandoverRequest(const HandoverRequest& request);
// Nullopt for anything but a whole request of this version.
std::optional<HandoverRequest> DecodeHandoverRequest(std::string_view bytes);

std::string EncodeHandoverAnswer(const HandoverAnswer& answer);
std::optional<HandoverAnswer> DecodeHandoverAnswer(std::string_view bytes);

}  // namespace marlwick
