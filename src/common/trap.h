#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/error_log.h"
#include "common/run_context.h"
#include "platform/status.h"

namespace marlwick {

// A failed step of a working procedure. Thrown inside the procedure, caught by TrapAndLog.
class ProcedureFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns a failed layer call into a ProcedureFailure carrying the system's text.
inline void ThrowIfFailed(const Status& status) {
  if (!status.ok()) throw ProcedureFailure(status.message());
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
