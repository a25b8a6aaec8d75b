#include "shell/preview_env.h"

namespace marlwick {
namespace {

// A file outside the preview's directory, open as the run would open it (with its share mode,
// so that the board's locks still show): it reads, and refuses every change.
class ReadOnlyFile : public File {
 public:
  ReadOnlyFile(std::unique_ptr<File> file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}

  Status ReadAt(uint64_t offset, size_t n, std::string* out) override {
    return file_->ReadAt(offset, n, out);
  }
  Status WriteAt(uint64_t, std::string_view) override { return Refused("WriteAt"); }
  Status Append(std::string_view) override { return Refused("Append"); }
  Status Size(uint64_t* size) override { return file_->Size(size); }
  Status Truncate(uint64_t) override { return Refused("Truncate"); }
  Status Sync() override { return file_->Sync(); }
  Status Close() override { return file_->Close(); }
  Status CheckPrivate() override { return file_->CheckPrivate(); }
  Status MakePrivate() override { return Refused("MakePrivate"); }

 private:
  Status Refused(const char* call) const { return PreviewEnv::Refusal(call, path_, ""); }

  std::unique_ptr<File> file_;
  std::string path_;
};

}  // namespace

Status PreviewEnv::Refusal(const char* call, const std::string& path, const std::string& native) {
  return Status::System(Status::Kind::kPreviewed, 0, call, path, native, "",
                        "A preview writes nothing outside its own directory");
}

void PreviewEnv::Begin(const std::string& directory) {
  std::string native;
  directory_ = target().NativePath(directory, &native).ok() ? native : directory;
  if (!directory_.empty() && directory_.back() != '/' && directory_.back() != '\\') {
    directory_ += directory.find('\\') != std::string::npos ? '\\' : '/';
  }
}

Status PreviewEnv::Admit(const char* call, const std::string& path) {
  if (!active()) return Status::OK();
  // Asked of the real layer, which alone knows how a board path maps to this system.
  std::string native;
  if (target().NativePath(path, &native).ok() && native.rfind(directory_, 0) == 0) {
    return Status::OK();
  }
  return Refusal(call, path, native);
}

Status PreviewEnv::Open(const char* call, const std::string& path, Access access, Share share,
                        Disposition disposition, bool through_links,
                        std::unique_ptr<File>* file) {
  auto open = [&](Disposition how) {
    return through_links ? EnvWrapper::OpenFileThroughLinks(path, access, share, how, file)
                         : EnvWrapper::OpenFile(path, access, share, how, file);
  };
  if (!active() || (access == Access::kRead && disposition == Disposition::kOpenExisting) ||
      Admit(call, path).ok()) {
    return open(disposition);
  }
  // Outside its directory a preview opens only what exists, as the run would open it, and
  // changes nothing through it: not by creating it, not by emptying it, not by writing.
  if (disposition == Disposition::kCreateAlways) return Admit(call, path);
  Status s = open(Disposition::kOpenExisting);
  if (s.not_found() && disposition == Disposition::kOpenAlways) return Admit(call, path);
  if (s.ok()) *file = std::make_unique<ReadOnlyFile>(std::move(*file), path);
  return s;
}

Status PreviewEnv::OpenFile(const std::string& path, Access access, Share share,
                            Disposition disposition, std::unique_ptr<File>* file) {
  return Open("OpenFile", path, access, share, disposition, false, file);
}

Status PreviewEnv::OpenFileThroughLinks(const std::string& path, Access access, Share share,
                                        Disposition disposition, std::unique_ptr<File>* file) {
  return Open("OpenFileThroughLinks", path, access, share, disposition, true, file);
}

Status PreviewEnv::CopyFile(const std::string& source, const std::string& target) {
  Status s = Admit("CopyFile", target);
  return s.ok() ? EnvWrapper::CopyFile(source, target) : s;
}

Status PreviewEnv::DeleteFile(const std::string& path) {
  Status s = Admit("DeleteFile", path);
  return s.ok() ? EnvWrapper::DeleteFile(path) : s;
}

Status PreviewEnv::ReplaceFile(const std::string& source, const std::string& target) {
  return ReplaceFiles({{source, target}});
}

Status PreviewEnv::ReplaceFiles(const std::vector<FileReplacement>& replacements) {
  // Every source goes with its swap, every target is written.
  for (const FileReplacement& r : replacements) {
    for (const std::string* path : {&r.source, &r.target}) {
      if (Status s = Admit("ReplaceFiles", *path); !s.ok()) return s;
    }
  }
  return EnvWrapper::ReplaceFiles(replacements);
}

Status PreviewEnv::CreateDirectory(const std::string& path) {
  Status s = Admit("CreateDirectory", path);
  return s.ok() ? EnvWrapper::CreateDirectory(path) : s;
}

Status PreviewEnv::StartBatch(const std::string& batch_file,
                              std::unique_ptr<RunningBatch>* batch) {
  Status s = Admit("StartBatch", batch_file);
  return s.ok() ? EnvWrapper::StartBatch(batch_file, batch) : s;
}

Status PreviewEnv::AcquireInstanceLock(const std::string& home_directory,
                                       std::unique_ptr<InstanceLock>* lock) {
  if (active()) {
    return Refusal("AcquireInstanceLock", home_directory, "");
  }
  return EnvWrapper::AcquireInstanceLock(home_directory, lock);
}

Status PreviewEnv::CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                                        std::string* path) {
  Status s = Admit("CreateUniqueTempFile", directory + "\\" + prefix);
  return s.ok() ? EnvWrapper::CreateUniqueTempFile(directory, prefix, path) : s;
}

}  // namespace marlwick
