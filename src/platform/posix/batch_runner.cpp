#include "platform/posix/batch_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/posix/posix_errors.h"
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

void CloseInheritedDescriptors() {
  long limit = sysconf(_SC_OPEN_MAX);
  if (limit < 0 || limit > 65536) limit = 65536;
  for (int fd = 3; fd < limit; ++fd) close(fd);
}

// Runs in the supervisor: only calls that are safe between fork and exec.
[[noreturn]] void Supervise(const std::vector<Step>& steps,
                            const std::vector<std::vector<char*>>& argvs) {
  setsid();
  CloseInheritedDescriptors();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i].delete_path.empty()) {
      unlink(steps[i].delete_path.c_str());
      continue;
    }
    pid_t child = fork();
    if (child == 0) {
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2) close(null);
      }
      execv("/bin/sh", argvs[i].data());
      _exit(127);
    }
    if (child > 0) {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  _exit(0);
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
  // The supervisor's session is its process group; just after the start it may not have made
  // it yet, and then the supervisor alone is signalled, before it can start anything.
  void Signal(int signal) {
    if (kill(-pid_, signal) != 0 && errno == ESRCH) kill(pid_, signal);
  }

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
  std::ifstream in(native, std::ios::binary);
  if (!in) return ErrnoError(errno, batch_file);
  std::ostringstream content;
  content << in.rdbuf();

  // Everything the supervisor needs is prepared before the fork.
  std::vector<Step> steps = ReadSteps(resolver, content.str());
  static char shell[] = "/bin/sh";
  static char dash_c[] = "-c";
  std::vector<std::vector<char*>> argvs;
  for (Step& step : steps) {
    argvs.push_back({shell, dash_c, step.command.data(), nullptr});
  }
  pid_t pid = fork();
  if (pid < 0) return ErrnoError(errno, batch_file);
  if (pid == 0) Supervise(steps, argvs);
  *batch = std::make_unique<PosixBatch>(pid);
  return Status::OK();
}

}  // namespace marlwick::posix
