#pragma once

#include <string>
#include <vector>

#include "platform/env.h"

namespace marlwick {

// The layer a preview runs on: reads pass through to the real layer; every write (a write,
// append, truncation or creation through an open, a copy, delete, replace, directory,
// temporary file or batch) is admitted only inside the preview's own directory, and anywhere
// else fails with Status::Kind::kPreviewed, naming the call and the path, before the real
// layer changes anything. An open of an existing file elsewhere still takes its share mode,
// so that the board's locks show as they would to the run. Between previews it passes
// everything through.
class PreviewEnv : public EnvWrapper {
 public:
  explicit PreviewEnv(Env& target) : EnvWrapper(target) {}

  // From now on writes are admitted only under `directory` (a path of this system).
  void Begin(const std::string& directory);
  void End() { directory_.clear(); }
  bool active() const { return !directory_.empty(); }

  // The refusal of `call` on `path` outside the preview's directory.
  static Status Refusal(const char* call, const std::string& path, const std::string& native);

  Status OpenFile(const std::string& path, Access access, Share share, Disposition disposition,
                  std::unique_ptr<File>* file) override;
  Status OpenFileThroughLinks(const std::string& path, Access access, Share share,
                              Disposition disposition, std::unique_ptr<File>* file) override;
  Status CopyFile(const std::string& source, const std::string& target) override;
  Status DeleteFile(const std::string& path) override;
  Status ReplaceFile(const std::string& source, const std::string& target) override;
  Status ReplaceFiles(const std::vector<FileReplacement>& replacements) override;
  Status CreateDirectory(const std::string& path) override;
  Status StartBatch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) override;
  Status AcquireInstanceLock(const std::string& home_directory,
                             std::unique_ptr<InstanceLock>* lock) override;
  Status CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                              std::string* path) override;

 private:
  // OK when the preview may write `path`; the refusal names `call`.
  Status Admit(const char* call, const std::string& path);
  Status Open(const char* call, const std::string& path, Access access, Share share,
              Disposition disposition, bool through_links, std::unique_ptr<File>* file);

  std::string directory_;  // the preview's own, as a native path with its separator; "" off
};

}  // namespace marlwick
