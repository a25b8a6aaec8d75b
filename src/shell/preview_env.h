#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/sys_paths.h"
#include "platform/env.h"
#include "shell/preview_directory.h"

namespace marlwick {

// The layer a preview runs on, over the real one. Between previews it passes every call
// through. During a preview the board is only read; the run's writes land in the preview's
// own directory, where the rest of the run then reads them, so that the preview meets what
// the run would meet and changes no byte of the board:
// - A work directory (TempPath, ScratchPath) is mirrored there: a write goes to the mirror, a
//   read looks there first, then at the board, and the programs an archive command starts
//   are given the mirror.
// - Any other file the run would write (a live record file, a spool, the statistics) is
//   first asked as the real call would ask it (its share mode without waiting, its
//   permission), then copied there on its first write and read from there afterwards.
// - A file the run would delete or move away is gone for the rest of the preview.
// A write this cannot place (a directory on the board, a lock) fails with
// Status::Kind::kPreviewed, naming the call and the path.
class PreviewEnv;

// Makes the preview's own directory (`work`) in the system's temporary directory and begins a
// preview of the board of `paths` in it, its work directories (TempPath, ScratchPath) mirrored
// there; the failure says what could not be made.
Status BeginPreview(PreviewEnv& env, const SysPathsRecord& paths,
                    std::optional<PreviewDirectory>* work);

class PreviewEnv : public EnvWrapper {
 public:
  explicit PreviewEnv(Env& target) : EnvWrapper(target) {}

  // From now on the board is only read; `directory` is the preview's own (empty, this
  // system's path) and `work_directories` the board paths mirrored in it.
  Status Begin(const std::string& directory, const std::vector<std::string>& work_directories);
  // Forgets what the preview wrote; the caller removes the directory.
  void End();
  bool active() const { return !own_.empty(); }

  Status OpenFile(const std::string& path, Access access, Share share, Disposition disposition,
                  std::unique_ptr<File>* file) override;
  Status OpenFileThroughLinks(const std::string& path, Access access, Share share,
                              Disposition disposition, std::unique_ptr<File>* file) override;
  Status GetAttributes(const std::string& path, FileAttributes* attributes) override;
  Status FindFiles(const std::string& pattern, const SearchFilter& filter,
                   std::vector<DirEntry>* entries) override;
  Status NativePath(const std::string& path, std::string* native) override;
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
  enum class Place { kOwn, kMirrored, kBoard };
  // Where a path stands: `native` is its path on this system ("" when it names nothing),
  // `mirror` its place in a mirrored work directory.
  struct Where {
    Place place = Place::kBoard;
    std::string native;
    std::string mirror;
    std::string mirror_root;  // the mirrored work directory it lies in
  };
  Where Locate(const std::string& path);
  // The path a read of `path` uses; false when the preview removed the file.
  bool ForReading(const std::string& path, std::string* routed);
  // The path a write of `path` uses, made ready: a mirror's directories, or a copy of the
  // board's file (with its bytes when `keep_content`).
  Status ForWriting(const std::string& path, bool keep_content, std::string* routed);
  // The real call's own refusals, asked of the board's file without changing it.
  Status AskAsTheRunWould(const std::string& path, Access access, Share share);
  Status Open(const std::string& path, Access access, Share share, Disposition disposition,
              bool through_links, std::unique_ptr<File>* file);

  std::string own_;  // the preview's directory, as the layer names it; "" between previews
  std::vector<std::pair<std::string, std::string>> mirrors_;  // board directory, its mirror
  std::map<std::string, std::string> copies_;                 // board file, its copy
  std::set<std::string> gone_;                                // board files the run removed
  int next_copy_ = 0;
};

}  // namespace marlwick
