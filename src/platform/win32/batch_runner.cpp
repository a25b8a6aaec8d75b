#include "platform/win32/batch_runner.h"

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_file.h"

namespace marlwick::win32 {
namespace {

constexpr DWORD kEndGraceMs = 2000;

std::string CommandInterpreter() {
  char buffer[MAX_PATH + 1];
  DWORD n = GetEnvironmentVariableA("ComSpec", buffer, sizeof buffer);
  if (n > 0 && n < sizeof buffer) return std::string(buffer, n);
  n = GetSystemDirectoryA(buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) + "\\cmd.exe" : "cmd.exe";
}

class Win32Batch : public RunningBatch {
 public:
  Win32Batch(UniqueHandle process, UniqueHandle job)
      : process_(std::move(process)), job_(std::move(job)) {}

  bool Running() override { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

  // A hidden console of its own cannot be sent Ctrl+C from here, so the whole job ends at
  // once; the archivers it runs write only into the work directory, which is emptied anyway.
  void End() override {
    if (!Running()) return;
    if (!job_.valid() || !TerminateJobObject(job_.get(), 1)) TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), kEndGraceMs);
  }

 private:
  UniqueHandle process_;
  UniqueHandle job_;
};

}  // namespace

Status StartWin32Batch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) {
  batch->reset();
  char full[MAX_PATH + 1];
  DWORD n = GetFullPathNameA(batch_file.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return LastError("find", batch_file);
  if (GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) return LastError("find", batch_file);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle nul(CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr));
  if (!nul.valid()) return LastError("open", "NUL");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();

  // /d skips the AutoRun commands of the registry; /s with the outer quotes keeps the quoted
  // path as it is, whatever characters it holds.
  std::string command = "\"" + CommandInterpreter() + "\" /d /s /c \"\"" + full + "\"\"";
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process)) {
    return LastError("start", batch_file);
  }
  UniqueHandle process_handle(process.hProcess);
  UniqueHandle thread(process.hThread);
  // Without a job (a system that refuses nested jobs) End() still ends the interpreter itself.
  UniqueHandle job(CreateJobObjectA(nullptr, nullptr));
  if (job.valid() && !AssignProcessToJobObject(job.get(), process_handle.get())) job.reset();
  ResumeThread(thread.get());
  *batch = std::make_unique<Win32Batch>(std::move(process_handle), std::move(job));
  return Status::OK();
}

}  // namespace marlwick::win32
