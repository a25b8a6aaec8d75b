#pragma once

#include <string>
#include <vector>

#include "common/window_port.h"
#include "platform/env.h"

namespace marlwick {

// The hidden file list: the ordinary files of one directory (not hidden, not system, not
// directories, and so never a name the board cannot address), by name, each as stored.
// The directory is read when the list is first asked for after a change of directory, so a
// scan that only switches directories costs no listing.
class DirectoryListing : public FileListPort {
 public:
  explicit DirectoryListing(Env& env) : env_(env) {}

  void SetPath(const std::string& directory) override;
  std::string Path() const override { return path_; }
  void Refresh() override;
  int32_t ListCount() const override;
  int32_t ListIndex() const override;
  void SetListIndex(int32_t index) override;
  std::string FileName() const override;
  std::string ShortFileName() const override;
  std::string List(int32_t index) const override;

 private:
  void ReadIfStale() const;

  Env& env_;
  std::string path_;
  // The list as last read; it is read on demand, hence mutable.
  mutable bool stale_ = false;
  mutable std::vector<DirEntry> entries_;
  mutable int32_t index_ = -1;
  int32_t pending_index_ = -1;  // the selection asked for before the next read
};

}  // namespace marlwick
