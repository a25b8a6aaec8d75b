#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"

namespace marlwick::testing_support {

// The layer calls a test can make fail. File-level operations are failed on the files that
// OpenFile hands out.
enum class Op {
  kOpenFile,
  kOpenForWriting,  // an OpenFile that writes: a file that can be read but not written
  kGetAttributes,
  kFindFiles,
  kGetLongPath,
  kGetShortPath,
  kNativePath,
  kCopyFile,
  kDeleteFile,
  kReplaceFile,
  kReplaceFiles,  // matched against every source and target, joined by "|"
  kCreateDirectory,
  kCreateUniqueTempFile,
  kStartBatch,
  kAcquireInstanceLock,
  kRead,
  kWrite,
  kAppend,
  kSize,
  kTruncate,
  kSync,
  kClose,
};

// Forwards to a real layer, failing chosen calls with a chosen error (this is also how tests
// show permission failures: tests may run as root, which ignores file modes), and reading
// the clock from the test when it has set one.
class FaultEnv : public EnvWrapper {
 public:
  explicit FaultEnv(Env& target) : EnvWrapper(target) {}

  // Fails calls of `op` whose path contains `path_part` ("" for any path): the first `skip`
  // matching calls pass, then `times` calls fail (-1: every one) with `error`.
  void Fail(Op op, const std::string& path_part, Status error, int skip = 0, int times = -1);
  void ClearFailures() { rules_.clear(); }
  // A failed ReplaceFiles first gives its first target the new content (keeping the
  // sources), as a swap leaves it that could not put that target back after a later rename
  // failed: the targets are torn.
  void TearFailedSwaps(bool tear) { tear_failed_swaps_ = tear; }
  // Permission denied, as the system reports it.
  static Status Denied();

  void SetNow(const LocalTime& now) { now_ = now; }
  void UseRealClock() { now_.reset(); }
  void SetExecutablePath(const std::string& path) { executable_ = path; }
  // From the `call`th checked call on (counting from 1), every call fails as if the program
  // had been killed just before it: nothing more reaches the disk. 0 ends nothing.
  void EndAtCall(int64_t call) {
    end_at_ = call;
    calls_ = 0;
  }
  // The calls checked since the last EndAtCall.
  int64_t calls() const { return calls_; }

  // From now on the layer reports this stop signal, as if the system had sent it.
  void RaiseStopSignal(int signal_number) { stop_signal_ = signal_number; }

  // Consulted by the wrappers: the error for this call, if it is to fail. `writes` tells an
  // open that writes.
  std::optional<Status> Check(Op op, const std::string& path, bool writes = false);

  Status OpenFile(const std::string& path, Access access, Share share, Disposition disposition,
                  std::unique_ptr<File>* file) override;
  Status OpenFileThroughLinks(const std::string& path, Access access, Share share,
                              Disposition disposition, std::unique_ptr<File>* file) override;
  Status GetAttributes(const std::string& path, FileAttributes* attributes) override;
  Status FindFiles(const std::string& pattern, const SearchFilter& filter,
                   std::vector<DirEntry>* entries) override;
  Status GetLongPath(const std::string& path, std::string* long_path) override;
  Status GetShortPath(const std::string& path, std::string* short_path) override;
  Status NativePath(const std::string& path, std::string* native) override;
  Status CopyFile(const std::string& source, const std::string& target) override;
  Status DeleteFile(const std::string& path) override;
  Status ReplaceFile(const std::string& source, const std::string& target) override;
  Status ReplaceFiles(const std::vector<FileReplacement>& replacements) override;
  Status CreateDirectory(const std::string& path) override;
  Status CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                              std::string* path) override;
  Status StartBatch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) override;
  Status AcquireInstanceLock(const std::string& home_directory,
                             std::unique_ptr<InstanceLock>* lock) override;
  // A test process keeps its own signal handling; stop signals are raised by the test.
  void WatchStopSignals() override {}
  int StopSignal() override { return stop_signal_; }
  LocalTime Now() override { return now_ ? *now_ : EnvWrapper::Now(); }
  std::string ExecutablePath() override {
    return executable_.empty() ? EnvWrapper::ExecutablePath() : executable_;
  }

 private:
  struct Rule {
    Op op;
    std::string path_part;
    Status error;
    int skip;
    int times;
  };
  std::vector<Rule> rules_;
  bool tear_failed_swaps_ = false;
  std::optional<LocalTime> now_;
  std::string executable_;
  int stop_signal_ = 0;
  int64_t end_at_ = 0;
  int64_t calls_ = 0;
};

}  // namespace marlwick::testing_support
