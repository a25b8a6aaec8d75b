#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/error_log.h"
#include "common/run_context.h"
#include "platform/status.h"

namespace marlwick {

// A failed step of a working procedure, carrying the failure whole (kind included). Thrown
// inside the procedure, caught by TrapAndLog; the only exception that leaves a layer's call.
class ProcedureFailure : public std::runtime_error {
 public:
  explicit ProcedureFailure(Status status)
      : std::runtime_error(status.message()), status_(std::move(status)) {}
  // A failure of the procedure's own, with its text.
  explicit ProcedureFailure(const std::string& text) : ProcedureFailure(Status::Error(0, text)) {}

  const Status& status() const { return status_; }

 private:
  Status status_;
};

// Ends the procedure with a failed call's Status.
inline void ThrowIfFailed(const Status& status) {
  if (!status.ok()) throw ProcedureFailure(status);
}

// The trap-and-log rule at a working procedure's edge: runs `body`; when a step fails, the
// files the body held open are already closed by their owners as the failure leaves the
// body, one line goes to the error log, and the procedure returns normally. Results and
// out-parameters keep whatever they held at the failure.
template <typename Body>
void TrapAndLog(RunContext& context, std::string_view procedure, std::string_view module,
                Body&& body) noexcept {
  std::string description;
  try {
    body();
    return;
  } catch (const std::exception& failure) {
    description = failure.what();
  } catch (...) {
    description = "Unknown failure";
  }
  try {
    LogFailure(context, procedure, module, description);
  } catch (...) {
    // The error log itself failed: nothing more can be reported.
  }
}

}  // namespace marlwick
