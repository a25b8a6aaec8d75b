#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "describe/archive_member_reader.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

constexpr size_t kReadBlock = 64 * 1024;

// The archive as the library reads it: through the layer's file, from any offset.
struct Source {
  File* file = nullptr;
  uint64_t size = 0;
  uint64_t offset = 0;
  std::string block;
};

la_ssize_t Read(struct archive* archive, void* data, const void** buffer) {
  auto* source = static_cast<Source*>(data);
  if (Status s = source->file->ReadAt(source->offset, kReadBlock, &source->block); !s.ok()) {
    archive_set_error(archive, EIO, "%s", s.message().c_str());
    return -1;
  }
  source->offset += source->block.size();
  *buffer = source->block.data();
  return static_cast<la_ssize_t>(source->block.size());
}

la_int64_t Skip(struct archive*, void* data, la_int64_t request) {
  auto* source = static_cast<Source*>(data);
  uint64_t left = source->size - std::min(source->offset, source->size);
  uint64_t skipped = request < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(request), left);
  source->offset += skipped;
  return static_cast<la_int64_t>(skipped);
}

la_int64_t Seek(struct archive*, void* data, la_int64_t offset, int whence) {
  auto* source = static_cast<Source*>(data);
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(source->offset)
                                      : static_cast<int64_t>(source->size);
  int64_t to = base + offset;
  if (to < 0) return ARCHIVE_FATAL;
  source->offset = static_cast<uint64_t>(to);
  return to;
}

struct ArchiveFree {
  void operator()(struct archive* archive) const { archive_read_free(archive); }
};

// The member's name split into its folder part ("" at the top level) and its last name.
void SplitMemberName(const std::string& name, std::string* folder, std::string* last) {
  size_t cut = LastSeparator(name);
  *folder = cut == std::string::npos ? "" : name.substr(0, cut + 1);
  *last = cut == std::string::npos ? name : name.substr(cut + 1);
}

// Reads the current member's data, to at most the bound (`cut` when it is longer); false when
// it cannot be read.
bool ReadData(struct archive* archive, std::string* bytes, bool* cut) {
  bytes->clear();
  char buffer[16 * 1024];
  while (bytes->size() < kMaxInProcessMemberBytes) {
    size_t wanted = std::min(sizeof buffer, kMaxInProcessMemberBytes - bytes->size());
    la_ssize_t got = archive_read_data(archive, buffer, wanted);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->append(buffer, static_cast<size_t>(got));
  }
  char more = 0;
  la_ssize_t beyond = archive_read_data(archive, &more, 1);
  if (beyond < 0) return false;
  *cut = beyond > 0;
  return true;
}

// A zip member as unzip reads it: stored or deflated. libarchive names the method after the
// format ("ZIP 2.0 (deflation)").
bool UnzipReadsMethod(struct archive* archive) {
  if ((archive_format(archive) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) return true;
  const char* name = archive_format_name(archive);
  if (name == nullptr) return false;
  std::string_view format(name);
  auto ends_with = [&](std::string_view tail) {
    return format.size() >= tail.size() && format.substr(format.size() - tail.size()) == tail;
  };
  return ends_with("(uncompressed)") || ends_with("(deflation)");
}

}  // namespace

MemberReading ReadArchiveMember(File& file, const std::string& target,
                                const MemberMatching& matching, std::string* bytes) {
  bytes->clear();
  Source source;
  source.file = &file;
  if (!file.Size(&source.size).ok()) return MemberReading::kUseCommand;
  std::unique_ptr<struct archive, ArchiveFree> archive(archive_read_new());
  if (!archive) return MemberReading::kUseCommand;
  // The compressions the library decodes itself (none that would start another program), and
  // the formats of the archivers a board names, each read the way its archiver reads it: a
  // zip through its central directory, as unzip does, so that a zip without one is the
  // archiver's to judge.
  for (auto support :
       {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
        archive_read_support_filter_xz, archive_read_support_filter_lzma,
        archive_read_support_filter_compress, archive_read_support_format_zip_seekable,
        archive_read_support_format_7zip, archive_read_support_format_rar,
        archive_read_support_format_rar5, archive_read_support_format_lha,
        archive_read_support_format_cab, archive_read_support_format_tar}) {
    support(archive.get());
  }
  archive_read_set_callback_data(archive.get(), &source);
  archive_read_set_read_callback(archive.get(), Read);
  archive_read_set_skip_callback(archive.get(), Skip);
  archive_read_set_seek_callback(archive.get(), Seek);
  if (archive_read_open1(archive.get()) != ARCHIVE_OK) return MemberReading::kUseCommand;

  std::string wanted = UpperCase(target);
  int found = 0;
  bool in_folder = false;
  bool cut = false;  // the member is longer than what was read
  struct archive_entry* entry = nullptr;
  int result;
  while ((result = archive_read_next_header(archive.get(), &entry)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr || archive_entry_filetype(entry) == AE_IFDIR) continue;
    std::string folder, last;
    SplitMemberName(name, &folder, &last);
    if (UpperCase(last) != wanted) continue;
    // A member in a folder, or written as one ("/", "./"): archivers differ in taking it.
    if (!folder.empty()) {
      in_folder = true;
      continue;
    }
    if (last != target && !matching.case_blind) return MemberReading::kUseCommand;
    // A link or device by that name is the archiver's to make (and this program's never to
    // follow); an encrypted member needs its password.
    if (++found > 1 || archive_entry_filetype(entry) != AE_IFREG ||
        archive_entry_is_encrypted(entry) || !UnzipReadsMethod(archive.get()) ||
        !ReadData(archive.get(), bytes, &cut)) {
      return MemberReading::kUseCommand;
    }
  }
  // A warning, a damaged member or a cut archive: the library's reading may not be the
  // archiver's.
  if (result != ARCHIVE_EOF || in_folder) return MemberReading::kUseCommand;
  if (found == 0) return MemberReading::kNotAMember;
  return cut ? MemberReading::kReadInPart : MemberReading::kRead;
}

bool ArchivesReadInProcess() { return true; }

}  // namespace marlwick
