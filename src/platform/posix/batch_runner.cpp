#include "platform/posix/batch_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "platform/posix/detached_shell.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/unique_fd.h"
#include "platform/text_encoding.h"

namespace marlwick::posix {
namespace {

struct Step {
  std::string command;      // run through /bin/sh -c
  std::string delete_path;  // or: remove this file
};

std::string TrimSpaces(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// "DEL name > NUL." and its variants name the file to remove; anything else is a command.
bool ParseDelete(const std::string& line, std::string* name) {
  std::string upper = UpperCase(line);
  if (upper.rfind("DEL ", 0) != 0) return false;
  std::string rest = TrimSpaces(line.substr(4));
  size_t redirect = rest.find('>');
  if (redirect != std::string::npos) rest = TrimSpaces(rest.substr(0, redirect));
  *name = rest;
  return !rest.empty();
}

std::vector<Step> ReadSteps(PathResolver& resolver, const std::string& text) {
  std::vector<Step> steps;
  std::string line;
  std::istringstream lines(text);
  while (std::getline(lines, line, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = TrimSpaces(line);
    if (trimmed.empty() || UpperCase(trimmed) == "@ECHO OFF") continue;
    std::string name;
    if (ParseDelete(trimmed, &name)) {
      std::string native;
      if (resolver.ResolveExisting(name, &native).ok()) steps.push_back({"", native});
      continue;
    }
    steps.push_back({line, ""});
  }
  return steps;
}

// The supervisor is a shell that runs each step in turn; the steps come to it as positional
// parameters, never as part of its script, so what they hold is never read as shell syntax.
// It holds the batch file open as its descriptor 3, which its commands do not get: a DEL step
// removes the file only while the name still leads to that same file, whose inode cannot be
// given to another file while it is held. A later run's batch of the same name survives.
std::string SupervisorScript(const std::vector<Step>& steps) {
  std::string script;
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string parameter = "\"${" + std::to_string(i + 1) + "}\"";
    if (!script.empty()) script += "; ";
    script += steps[i].delete_path.empty()
                  ? "/bin/sh -c " + parameter + " 3<&-"
                  : "if [ " + parameter + " -ef /dev/fd/3 ]; then rm -f -- " + parameter + "; fi";
  }
  return script.empty() ? ":" : script;
}

// The batch file's content, read through a descriptor that stays open for the supervisor.
Status ReadBatchFile(const std::string& native, const std::string& batch_file, UniqueFd* fd,
                     std::string* content) {
  fd->reset(open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd->get() < 0) return ErrnoError(errno, "open", batch_file, native);
  char buffer[4096];
  for (;;) {
    ssize_t got = read(fd->get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ErrnoError(errno, "read", batch_file, native);
    if (got == 0) return Status::OK();
    content->append(buffer, static_cast<size_t>(got));
  }
}

class PosixBatch : public RunningBatch {
 public:
  explicit PosixBatch(pid_t pid) : pid_(pid) {}
  ~PosixBatch() override { Reap(false); }

  bool Running() override { return !Reap(false); }

  void End() override {
    if (Reap(false)) return;
    Signal(SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (Reap(false)) return;
      timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
    }
    Signal(SIGKILL);
    Reap(true);
  }

 private:
  // The supervisor's session is its process group.
  void Signal(int signal) { kill(-pid_, signal); }

  // True once the supervisor has ended (and been collected).
  bool Reap(bool block) {
    if (ended_) return true;
    int status = 0;
    pid_t got;
    do {
      got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid_ || (got < 0 && errno == ECHILD)) ended_ = true;
    return ended_;
  }

  pid_t pid_;
  bool ended_ = false;
};

}  // namespace

Status StartPosixBatch(PathResolver& resolver, const std::string& batch_file,
                       std::unique_ptr<RunningBatch>* batch) {
  batch->reset();
  std::string native;
  Status s = resolver.ResolveExisting(batch_file, &native);
  if (!s.ok()) return s;
  UniqueFd fd;
  std::string content;
  s = ReadBatchFile(native, batch_file, &fd, &content);
  if (!s.ok()) return s;

  std::vector<Step> steps = ReadSteps(resolver, content);
  std::vector<std::string> arguments = {"sh", "-c", SupervisorScript(steps), "marlwick-batch"};
  for (const Step& step : steps) {
    arguments.push_back(step.delete_path.empty() ? step.command : step.delete_path);
  }
  // The supervisor's session is the process group that End() signals.
  pid_t pid = 0;
  int error = SpawnDetachedShell(std::move(arguments), fd.get(), &pid);
  if (error != 0) return ErrnoError(error, "start", batch_file, native);
  *batch = std::make_unique<PosixBatch>(pid);
  return Status::OK();
}

}  // namespace marlwick::posix
