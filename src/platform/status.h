#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace marlwick {

// The outcome of an operation: OK, or a failure of one kind with its text. A failure of an
// operating-system call names what was asked and where: the operation ("open", "rename",
// "flock", ...), the board path, the native path where it differs, the system's code with
// its name and its text, so that an error-log line reads
//   rename C:\BBS\FILEDB\GAMES.BIN (/srv/bbs/FILEDB/GAMES.BIN): Permission denied (EACCES)
// Each OS maps its codes in one place (posix_errors, win32_errors).
class Status {
 public:
  enum class Kind {
    kOk,
    kError,
    // The file or directory does not exist. Only this makes a path count as missing; any
    // other failure (no permission, an I/O error) is reported as what it is.
    kNotFound,
    // Another program holds the file (or lock) in a way that excludes this use of it.
    kSharingViolation,
    // A file to be replaced was changed by another program since the caller read it.
    kChanged,
    // A file this program relies on is not one it made: another user's, writable by others,
    // under a second name, a link, or not a regular file at all. Nothing it names is used.
    kUntrusted,
    // A write that a preview's layer refused: the run would have made it.
    kPreviewed,
  };

  Status() = default;

  static Status OK() { return Status(); }
  // A failure with a text of its own.
  static Status Error(int code, std::string message) {
    return Make(Kind::kError, code, std::move(message));
  }
  static Status SharingViolation(int code, std::string message) {
    return Make(Kind::kSharingViolation, code, std::move(message));
  }
  static Status Changed(std::string message) { return Make(Kind::kChanged, 0, std::move(message)); }
  // Why a file with more than one name is not trusted, in every layer's words.
  static std::string ExtraNamesText(uint64_t names) {
    return "Has " + std::to_string(names) + " names (hard links)";
  }
  // A failed operating-system call; `native` is left out of the text when it is empty or the
  // same as `path`.
  static Status System(Kind kind, int code, std::string operation, std::string path,
                       std::string native, std::string code_name, const std::string& text) {
    std::string message = operation;
    if (!path.empty()) message += (message.empty() ? "" : " ") + path;
    if (!native.empty() && native != path) message += " (" + native + ")";
    message += (message.empty() ? "" : ": ") + text;
    if (!code_name.empty()) message += " (" + code_name + ")";
    Status s = Make(kind, code, std::move(message));
    s.operation_ = std::move(operation);
    s.path_ = std::move(path);
    s.native_path_ = std::move(native);
    s.code_name_ = std::move(code_name);
    return s;
  }
  // The same failure of another kind: a step that knows what a failure means for it (a
  // marker that cannot be read is untrusted) says so without losing the cause.
  Status As(Kind kind) const {
    Status s = *this;
    s.kind_ = kind;
    return s;
  }
  // The same failure, its text led by `context` ("Remove GAMES.MOV ...: ").
  Status Prefixed(const std::string& context) const {
    Status s = *this;
    s.message_ = context + message_;
    return s;
  }

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  bool sharing_violation() const { return kind_ == Kind::kSharingViolation; }
  bool not_found() const { return kind_ == Kind::kNotFound; }
  bool changed() const { return kind_ == Kind::kChanged; }
  bool untrusted() const { return kind_ == Kind::kUntrusted; }
  bool previewed() const { return kind_ == Kind::kPreviewed; }
  // The operating system's error number (0 when the layer failed without one).
  int code() const { return code_; }
  // The whole text, as the error log writes it.
  const std::string& message() const { return message_; }
  // The parts of a failed system call ("" for a failure with a text of its own).
  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  const std::string& native_path() const { return native_path_; }
  const std::string& code_name() const { return code_name_; }

 private:
  static Status Make(Kind kind, int code, std::string message) {
    Status s;
    s.kind_ = kind;
    s.code_ = code;
    s.message_ = std::move(message);
    return s;
  }

  Kind kind_ = Kind::kOk;
  int code_ = 0;
  std::string message_;
  std::string operation_;
  std::string path_;
  std::string native_path_;
  std::string code_name_;
};

}  // namespace marlwick
