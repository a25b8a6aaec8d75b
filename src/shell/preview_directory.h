#pragma once

#include <string>

namespace marlwick {

// The preview's own working directory: made new under `parent` (the system's temporary
// directory), open to its owner alone, and removed with everything in it when it goes.
class PreviewDirectory {
 public:
  explicit PreviewDirectory(const std::string& parent);
  ~PreviewDirectory();
  PreviewDirectory(const PreviewDirectory&) = delete;
  PreviewDirectory& operator=(const PreviewDirectory&) = delete;

  // "" when no directory could be made; error() then says why.
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::string error_;
};

}  // namespace marlwick
