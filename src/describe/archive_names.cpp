#include "describe/archive_names.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "platform/ascii_case.h"

namespace marlwick {
namespace {

constexpr char kDizName[] = "FILE_ID.DIZ";
constexpr char kSdiName[] = "DESC.SDI";
constexpr size_t kChunk = 64 * 1024;
// Bytes kept from the end of one chunk so that a name split across two is still seen.
constexpr size_t kOverlap = sizeof(kDizName) - 2;

// True when `name` stands at `at` in `text`, without regard to ASCII case.
bool NameAt(std::string_view text, size_t at, std::string_view name) {
  return at + name.size() <= text.size() &&
         EqualIgnoringAsciiCase(text.substr(at, name.size()), name);
}

// Which of the two names `text` holds. Archives are searched whole, so the search goes from
// dot to dot (both names have one; memchr finds them many bytes at a time) and compares only
// around each.
struct NamesFound {
  bool diz = false;
  bool sdi = false;
};

NamesFound NamesIn(std::string_view text) {
  static constexpr size_t kDizDot = std::string_view(kDizName).find('.');
  static constexpr size_t kSdiDot = std::string_view(kSdiName).find('.');
  NamesFound found;
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* dot = static_cast<const char*>(std::memchr(begin, '.', text.size()));
       dot != nullptr; dot = static_cast<const char*>(
                           std::memchr(dot + 1, '.', static_cast<size_t>(end - dot - 1)))) {
    size_t at = static_cast<size_t>(dot - begin);
    if (at >= kDizDot && NameAt(text, at - kDizDot, kDizName)) {
      found.diz = true;
      return found;
    }
    if (at >= kSdiDot && NameAt(text, at - kSdiDot, kSdiName)) found.sdi = true;
    if (dot + 1 == end) break;
  }
  return found;
}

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
  bool has_sdi = false;
  // The end of the previous chunk, then this chunk.
  std::string window;
  std::string chunk;
  for (uint64_t offset = 0;; offset += chunk.size()) {
    if (!file.ReadAt(offset, kChunk, &chunk).ok()) return "";
    if (chunk.empty()) break;
    window += chunk;
    NamesFound found = NamesIn(window);
    if (found.diz) return kDizName;
    has_sdi = has_sdi || found.sdi;
    if (window.size() > kOverlap) window.erase(0, window.size() - kOverlap);
  }
  return has_sdi ? kSdiName : "";
}

}  // namespace marlwick
