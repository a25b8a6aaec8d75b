#pragma once

#include <string>
#include <utility>

namespace marlwick {

// The outcome of an operating-system call: the system's own error number and its text,
// with the operation and the path that failed. Each OS maps its codes in one place.
class Status {
 public:
  Status() = default;

  static Status OK() { return Status(); }
  static Status Error(int code, std::string message) {
    Status s;
    s.code_ = code;
    s.message_ = std::move(message);
    s.failed_ = true;
    return s;
  }
  // The file or directory does not exist. Only this makes a path count as missing; any
  // other failure (no permission, an I/O error) is reported as what it is.
  static Status NotFound(int code, std::string message) {
    Status s = Error(code, std::move(message));
    s.not_found_ = true;
    return s;
  }
  // Another program holds the file (or lock) in a way that excludes this use of it.
  static Status SharingViolation(int code, std::string message) {
    Status s = Error(code, std::move(message));
    s.sharing_violation_ = true;
    return s;
  }

  bool ok() const { return !failed_; }
  bool sharing_violation() const { return sharing_violation_; }
  bool not_found() const { return not_found_; }
  // A file to be replaced was changed by another program since the caller read it.
  static Status Changed(std::string message) {
    Status s = Error(0, std::move(message));
    s.changed_ = true;
    return s;
  }
  bool changed() const { return changed_; }
  // A file this program relies on is not one it made: another user's, writable by others,
  // under a second name, a link, or not a regular file at all. Nothing it names is used.
  static Status Untrusted(int code, std::string message) {
    Status s = Error(code, std::move(message));
    s.untrusted_ = true;
    return s;
  }
  bool untrusted() const { return untrusted_; }
  // The operating system's error number (0 when the layer failed without one).
  int code() const { return code_; }
  // The text written to the error log: the system's message, then the path.
  const std::string& message() const { return message_; }

 private:
  bool failed_ = false;
  bool sharing_violation_ = false;
  bool not_found_ = false;
  bool changed_ = false;
  bool untrusted_ = false;
  int code_ = 0;
  std::string message_;
};

}  // namespace marlwick
