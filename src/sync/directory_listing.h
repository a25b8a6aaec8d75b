#pragma once

#include <string>
#include <vector>

#include "common/window_port.h"
#include "platform/env.h"

namespace marlwick {

// The hidden file list: the ordinary files of one directory (not hidden, not system, not
// directories, and so never a name the board cannot address), by name, each as stored.
class DirectoryListing : public FileListPort {
 public:
  explicit DirectoryListing(Env& env) : env_(env) {}

  void SetPath(const std::string& directory) override;
  std::string Path() const override { return path_; }
  void Refresh() override;
  int32_t ListCount() const override { return static_cast<int32_t>(entries_.size()); }
  int32_t ListIndex() const override { return index_; }
  void SetListIndex(int32_t index) override;
  std::string FileName() const override { return List(index_); }
  std::string ShortFileName() const override;
  std::string List(int32_t index) const override;

 private:
  Env& env_;
  std::string path_;
  std::vector<DirEntry> entries_;
  int32_t index_ = -1;
};

}  // namespace marlwick
