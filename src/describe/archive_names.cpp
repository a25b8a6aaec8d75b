#include "describe/archive_names.h"

#include <memory>

#include "platform/text_encoding.h"

namespace marlwick {
namespace {

constexpr char kDizName[] = "FILE_ID.DIZ";
constexpr char kSdiName[] = "DESC.SDI";
constexpr size_t kChunk = 64 * 1024;
// Bytes kept from the end of one chunk so that a name split across two is still seen.
constexpr size_t kOverlap = sizeof(kDizName) - 2;

}  // namespace

std::string DescriptionFileNameIn(Env& env, const std::string& archive) {
  std::unique_ptr<File> file;
  if (!env.OpenFileThroughLinks(archive, Access::kRead, Share::kDenyReadWrite,
                                Disposition::kOpenExisting, &file)
           .ok()) {
    return "";
  }
  bool has_sdi = false;
  std::string window;
  std::string chunk;
  for (uint64_t offset = 0;; offset += chunk.size()) {
    if (!file->ReadAt(offset, kChunk, &chunk).ok()) return "";
    if (chunk.empty()) break;
    window += UpperCase(chunk);
    if (window.find(kDizName) != std::string::npos) return kDizName;
    if (window.find(kSdiName) != std::string::npos) has_sdi = true;
    if (window.size() > kOverlap) window.erase(0, window.size() - kOverlap);
  }
  return has_sdi ? kSdiName : "";
}

}  // namespace marlwick
