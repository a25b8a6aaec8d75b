#include "shell/preview_directory.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace marlwick {
namespace {

constexpr int kAttempts = 16;

}  // namespace

PreviewDirectory::PreviewDirectory(const std::string& parent) {
  std::random_device random;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "marlwick-preview-%08x", static_cast<unsigned>(random()));
    std::filesystem::path candidate = std::filesystem::path(parent) / name;
    std::error_code error;
    // A name that exists already (a file, a link planted there) is never taken over.
    if (!std::filesystem::create_directory(candidate, error)) {
      error_ = error ? error.message() : "the name is taken: " + candidate.string();
      if (error) return;
      continue;
    }
    std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (error) {
      error_ = error.message();
      std::filesystem::remove(candidate, error);
      return;
    }
    path_ = candidate.string();
    error_.clear();
    return;
  }
}

PreviewDirectory::~PreviewDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;  // a directory in the system's temporary area is not worth a failure
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace marlwick
