/*
 * Makes uniquely named scratch directories under TempBase and deletes them along with their
 * contents. Also reads and writes whole fixture files. ScopedEnvVar and ScopedCurrentDir change
 * process state for one scope, and their destructors put back what they found.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/process_environment.h"
#include "support/temp_base.h"

namespace marlwick::testing_support {

TempDir::TempDir() {
  std::filesystem::path base = TempBase();
  std::random_device random;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Up to 100 random names are tried. When another run already holds a name, create_directory
  // returns false and a new name is drawn.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "marlwick-test-";
    // Six picks from 36 characters give 36^6, about 2.2 billion names.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::filesystem::path candidate = base / name;
    // Made by this call only when it did not exist, as mkdtemp would.
    if (std::filesystem::create_directory(candidate)) {
      // With "/" throughout, as Sub() joins: every layer takes it as a separator.
      path_ = candidate.generic_string();
      while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory under " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are swallowed because a destructor must not throw, so anything that cannot be removed
  // stays on disk.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Sub(const std::string& relative) const { return path_ + "/" + relative; }

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Missing parent directories are made first, so a fixture can be written at any depth in one
  // call.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened gives no characters, so the result is an empty string and no
  // exception is thrown.
  content << in.rdbuf();
  return content.str();
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status counts a dangling link as existing. An error reads as not existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

ScopedEnvVar::ScopedEnvVar(std::string name, const std::string& value) : name_(std::move(name)) {
  // The old value is read before the new one is set, so the destructor can restore it, or unset
  // the variable if it had none.
  if (const char* old = std::getenv(name_.c_str())) {
    had_value_ = true;
    old_value_ = old;
  }
  SetProcessVariable(name_, value);
}

ScopedEnvVar::~ScopedEnvVar() {
  if (had_value_) {
    SetProcessVariable(name_, old_value_);
  } else {
    UnsetProcessVariable(name_);
  }
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& directory)
    : old_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(directory);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ignored;
  std::filesystem::current_path(old_, ignored);
}

}  // namespace marlwick::testing_support
