/*
 * Puts a fault-injecting layer over a real Env: each overridden call first asks Check whether a
 * rule or an end point makes it fail, and only otherwise forwards. Files opened through it are
 * wrapped in FaultFile, which runs the same check for each file operation under the path given at
 * open, so rules added after the open still apply. Check counts every call it sees, and EndAtCall
 * uses that count to cut the run off.
 */
#include "support/fault_env.h"

#include <cerrno>

namespace marlwick::testing_support {
namespace {

class FaultFile : public File {
 public:
  FaultFile(FaultEnv& env, std::unique_ptr<File> target, std::string path)
      : env_(env), target_(std::move(target)), path_(std::move(path)) {}

  Status ReadAt(uint64_t offset, size_t n, std::string* out) override {
    if (auto e = env_.Check(Op::kRead, path_)) return *e;
    return target_->ReadAt(offset, n, out);
  }
  Status WriteAt(uint64_t offset, std::string_view data) override {
    if (auto e = env_.Check(Op::kWrite, path_)) return *e;
    return target_->WriteAt(offset, data);
  }
  Status Append(std::string_view data) override {
    if (auto e = env_.Check(Op::kAppend, path_)) return *e;
    return target_->Append(data);
  }
  Status Size(uint64_t* size) override {
    if (auto e = env_.Check(Op::kSize, path_)) return *e;
    return target_->Size(size);
  }
  Status Truncate(uint64_t size) override {
    if (auto e = env_.Check(Op::kTruncate, path_)) return *e;
    return target_->Truncate(size);
  }
  Status Sync() override {
    if (auto e = env_.Check(Op::kSync, path_)) return *e;
    return target_->Sync();
  }
  // Privacy checks and changes are forwarded unchecked, so no rule can fail them.
  Status CheckPrivate() override { return target_->CheckPrivate(); }
  Status MakePrivate() override { return target_->MakePrivate(); }
  Status Close() override {
    // The real file is closed before the check, so an injected Close failure still releases it;
    // the caller gets the error although the file is closed.
    Status closed = target_->Close();
    if (auto e = env_.Check(Op::kClose, path_)) return *e;
    return closed;
  }

 private:
  FaultEnv& env_;
  std::unique_ptr<File> target_;
  std::string path_;
};

}  // namespace

void FaultEnv::Fail(Op op, const std::string& path_part, Status error, int skip, int times) {
  rules_.push_back(Rule{op, path_part, std::move(error), skip, times});
}

Status FaultEnv::Denied() { return Status::Error(EACCES, "Permission denied"); }

std::optional<Status> FaultEnv::Check(Op op, const std::string& path, bool writes) {
  // calls_ counts every check, passing ones included, and runs before any rule. After EndAtCall(3)
  // the first two calls pass and the third and every later one fails; an end_at_ of 0 ends
  // nothing.
  if (++calls_ >= end_at_ && end_at_ > 0) return Status::Error(EIO, "The program ended: " + path);
  for (Rule& rule : rules_) {
    bool matches =
        rule.op == op || (rule.op == Op::kOpenForWriting && op == Op::kOpenFile && writes);
    if (!matches || path.find(rule.path_part) == std::string::npos) continue;
    // skip is used up on matching calls before times: with skip 1 and times 2, the first match
    // passes, the next two fail and later ones pass.
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    // A spent rule lets the loop go on, so a later rule may still fail the call; times -1 is never
    // decremented and fails every match.
    if (rule.times == 0) continue;
    if (rule.times > 0) --rule.times;
    return rule.error;
  }
  return std::nullopt;
}

Status FaultEnv::OpenFile(const std::string& path, Access access, Share share,
                          Disposition disposition, std::unique_ptr<File>* file) {
  if (auto e = Check(Op::kOpenFile, path, access != Access::kRead)) return *e;
  std::unique_ptr<File> real;
  Status s = EnvWrapper::OpenFile(path, access, share, disposition, &real);
  // Only a successful open is wrapped, and it keeps the path as asked, which is what file-level
  // rules match against.
  if (s.ok()) *file = std::make_unique<FaultFile>(*this, std::move(real), path);
  return s;
}

Status FaultEnv::OpenFileThroughLinks(const std::string& path, Access access, Share share,
                                      Disposition disposition, std::unique_ptr<File>* file) {
  if (auto e = Check(Op::kOpenFile, path, access != Access::kRead)) return *e;
  std::unique_ptr<File> real;
  Status s = EnvWrapper::OpenFileThroughLinks(path, access, share, disposition, &real);
  if (s.ok()) *file = std::make_unique<FaultFile>(*this, std::move(real), path);
  return s;
}

Status FaultEnv::StartBatch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) {
  if (auto e = Check(Op::kStartBatch, batch_file)) return *e;
  return EnvWrapper::StartBatch(batch_file, batch);
}

Status FaultEnv::AcquireInstanceLock(const std::string& home_directory,
                                     std::unique_ptr<InstanceLock>* lock) {
  if (auto e = Check(Op::kAcquireInstanceLock, home_directory)) return *e;
  return EnvWrapper::AcquireInstanceLock(home_directory, lock);
}

Status FaultEnv::GetAttributes(const std::string& path, FileAttributes* attributes) {
  if (auto e = Check(Op::kGetAttributes, path)) return *e;
  return EnvWrapper::GetAttributes(path, attributes);
}

Status FaultEnv::FindFiles(const std::string& pattern, const SearchFilter& filter,
                           std::vector<DirEntry>* entries) {
  if (auto e = Check(Op::kFindFiles, pattern)) return *e;
  return EnvWrapper::FindFiles(pattern, filter, entries);
}

Status FaultEnv::GetLongPath(const std::string& path, std::string* long_path) {
  if (auto e = Check(Op::kGetLongPath, path)) return *e;
  return EnvWrapper::GetLongPath(path, long_path);
}

Status FaultEnv::GetShortPath(const std::string& path, std::string* short_path) {
  if (auto e = Check(Op::kGetShortPath, path)) return *e;
  return EnvWrapper::GetShortPath(path, short_path);
}

Status FaultEnv::NativePath(const std::string& path, std::string* native) {
  if (auto e = Check(Op::kNativePath, path)) return *e;
  return EnvWrapper::NativePath(path, native);
}

Status FaultEnv::CopyFile(const std::string& source, const std::string& target) {
  // Both paths are joined with "|", so a rule can match on either the source or the target.
  if (auto e = Check(Op::kCopyFile, source + "|" + target)) return *e;
  return EnvWrapper::CopyFile(source, target);
}

Status FaultEnv::DeleteFile(const std::string& path) {
  if (auto e = Check(Op::kDeleteFile, path)) return *e;
  return EnvWrapper::DeleteFile(path);
}

Status FaultEnv::ReplaceFile(const std::string& source, const std::string& target) {
  if (auto e = Check(Op::kReplaceFile, source + "|" + target)) return *e;
  return EnvWrapper::ReplaceFile(source, target);
}

Status FaultEnv::ReplaceFiles(const std::vector<FileReplacement>& replacements) {
  std::string paths;
  for (const FileReplacement& r : replacements) paths += r.source + "|" + r.target + "|";
  if (auto e = Check(Op::kReplaceFiles, paths)) {
    // With tearing on, the first source is copied over the first target before the error is
    // returned, leaving the targets mixed; the copy's own result does not change the returned
    // error.
    if (tear_failed_swaps_ && !replacements.empty()) {
      EnvWrapper::CopyFile(replacements[0].source, replacements[0].target);
    }
    return *e;
  }
  return EnvWrapper::ReplaceFiles(replacements);
}

Status FaultEnv::CreateDirectory(const std::string& path) {
  if (auto e = Check(Op::kCreateDirectory, path)) return *e;
  return EnvWrapper::CreateDirectory(path);
}

Status FaultEnv::CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                                      std::string* path) {
  if (auto e = Check(Op::kCreateUniqueTempFile, directory)) return *e;
  return EnvWrapper::CreateUniqueTempFile(directory, prefix, path);
}

}  // namespace marlwick::testing_support
