#include "describe/archive_names.h"

#include <array>
#include <memory>
#include <string_view>

namespace marlwick {
namespace {

constexpr char kDizName[] = "FILE_ID.DIZ";
constexpr char kSdiName[] = "DESC.SDI";
constexpr size_t kChunk = 64 * 1024;
// Bytes kept from the end of one chunk so that a name split across two is still seen.
constexpr size_t kOverlap = sizeof(kDizName) - 2;

unsigned char Fold(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Finds an upper-case ASCII name in bytes without regard to ASCII case. Archives are searched
// whole, so this is Horspool's skipping search over case-folded bytes: most bytes are never
// looked at.
class CaseBlindFinder {
 public:
  explicit CaseBlindFinder(std::string_view name) : name_(name) {
    shift_.fill(name.size());
    for (size_t i = 0; i + 1 < name.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(name[i]);
      shift_[c] = name.size() - 1 - i;
      // The lower-case form of a letter skips as its capital does.
      if (c >= 'A' && c <= 'Z') shift_[c - 'A' + 'a'] = shift_[c];
    }
  }

  bool In(std::string_view text) const {
    size_t n = name_.size();
    for (size_t at = 0; at + n <= text.size();) {
      unsigned char last = static_cast<unsigned char>(text[at + n - 1]);
      if (Fold(last) == static_cast<unsigned char>(name_[n - 1]) && Matches(text, at)) return true;
      at += shift_[last];
    }
    return false;
  }

 private:
  bool Matches(std::string_view text, size_t at) const {
    for (size_t i = 0; i + 1 < name_.size(); ++i) {
      if (Fold(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(name_[i])) {
        return false;
      }
    }
    return true;
  }

  std::string_view name_;
  std::array<size_t, 256> shift_{};
};

}  // namespace

std::unique_ptr<File> OpenArchiveForSearch(Env& env, const std::string& archive) {
  std::unique_ptr<File> file;
  if (!env.OpenFileThroughLinks(archive, Access::kRead, Share::kDenyReadWrite,
                                Disposition::kOpenExisting, &file)
           .ok()) {
    return nullptr;
  }
  return file;
}

std::string DescriptionFileNameIn(Env& env, const std::string& archive) {
  std::unique_ptr<File> file = OpenArchiveForSearch(env, archive);
  return file ? DescriptionFileNameIn(*file) : "";
}

std::string DescriptionFileNameIn(File& file) {
  static const CaseBlindFinder diz(kDizName);
  static const CaseBlindFinder sdi(kSdiName);
  bool has_sdi = false;
  // The end of the previous chunk, then this chunk.
  std::string window;
  std::string chunk;
  for (uint64_t offset = 0;; offset += chunk.size()) {
    if (!file.ReadAt(offset, kChunk, &chunk).ok()) return "";
    if (chunk.empty()) break;
    window += chunk;
    if (diz.In(window)) return kDizName;
    if (!has_sdi) has_sdi = sdi.In(window);
    if (window.size() > kOverlap) window.erase(0, window.size() - kOverlap);
  }
  return has_sdi ? kSdiName : "";
}

}  // namespace marlwick
