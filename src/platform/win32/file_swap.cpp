#include "platform/win32/file_swap.h"

#include <memory>
#include <set>

#include "platform/win32/file_search.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_file.h"

namespace marlwick::win32 {
namespace {

// ".NAME.marlwick-new" beside its target, ".NAME.marlwick-old" for the second name of an old
// target: names that no board program uses, hidden, so the scans never list them.
constexpr char kStagedSuffix[] = ".marlwick-new";
constexpr char kOldSuffix[] = ".marlwick-old";

std::string HiddenBeside(const std::string& target, const char* suffix) {
  return DirectoryPart(target) + "." + NamePart(target) + suffix;
}

// Removes a file whatever its attributes; false when it stays.
bool Remove(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(path.c_str()) != 0 || IsMissing(GetLastError());
}

bool SameFile(const std::string& a, const std::string& b) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    UniqueHandle h(CreateFileA(path.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h.valid() && GetFileInformationByHandle(h.get(), info);
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return identity(a, &ia) && identity(b, &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

struct Slot {
  std::string staged;                               // "" once renamed over the target
  std::string old_name;                             // the old target's second name, "" for none
  DWORD live_attributes = INVALID_FILE_ATTRIBUTES;  // none when the target did not exist

  ~Slot() {
    if (!staged.empty()) Remove(staged);
    if (!old_name.empty()) Remove(old_name);
  }
};

Status Stage(const FileReplacement& r, Slot& slot) {
  if (SameFile(r.source, r.target)) {
    return WindowsError(ERROR_INVALID_PARAMETER, "copy onto itself", r.target);
  }
  // Only this program's own work takes a live file's place: no link, one name. The checked
  // file stays open, without leave to delete or rename it, until it is copied: no other file
  // can take its name in between.
  std::unique_ptr<File> source;
  Status s = OpenWin32File(r.source, Access::kRead, Share::kDenyWrite, Disposition::kOpenExisting,
                           false, &source);
  if (s.ok()) s = source->CheckPrivate();
  if (!s.ok()) return s;
  std::string staged = HiddenBeside(r.target, kStagedSuffix);
  if (!Remove(staged)) return LastError("delete", r.target);
  // The source is read under the board's sharing rules: a writer that denies reading refuses.
  if (!CopyFileA(r.source.c_str(), staged.c_str(), TRUE)) return LastError("copy", r.source);
  source.reset();
  slot.staged = staged;
  UniqueHandle copy(CreateFileA(staged.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!copy.valid() || !FlushFileBuffers(copy.get())) return LastError("flush", r.target);
  SetFileAttributesA(staged.c_str(), FILE_ATTRIBUTE_HIDDEN);
  return Status::OK();
}

// Windows refuses to move a file over one that is open; the probe tells so before anything
// has moved, and holds nothing afterwards.
Status ProbeLive(const FileReplacement& r, Slot& slot) {
  UniqueHandle live(CreateFileA(r.target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!live.valid()) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Status::OK();
    return WindowsError(error, "open", r.target);
  }
  slot.live_attributes = GetFileAttributesA(r.target.c_str());
  BY_HANDLE_FILE_INFORMATION info{};
  if (r.expected_stamp != 0 && GetFileInformationByHandle(live.get(), &info) &&
      ChangeStamp((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                  info.ftLastWriteTime) != r.expected_stamp) {
    return Status::Changed("Changed by another program meanwhile: " + r.target);
  }
  return Status::OK();
}

// The staged copy takes the live target's attributes (read-only, archive...) before the burst,
// so that the burst itself is renames only.
void TakeLiveAttributes(Slot& slot) {
  DWORD attributes = slot.live_attributes == INVALID_FILE_ATTRIBUTES
                         ? FILE_ATTRIBUTE_NORMAL
                         : slot.live_attributes & ~FILE_ATTRIBUTE_READONLY;
  SetFileAttributesA(slot.staged.c_str(), attributes);
}

void KeepOld(const FileReplacement& r, Slot& slot) {
  if (slot.live_attributes == INVALID_FILE_ATTRIBUTES) return;
  std::string name = HiddenBeside(r.target, kOldSuffix);
  if (Remove(name) && CreateHardLinkA(name.c_str(), r.target.c_str(), nullptr)) {
    slot.old_name = name;
  }
}

void Restore(const std::vector<FileReplacement>& replacements, std::vector<Slot>& slots,
             size_t renamed) {
  for (size_t i = renamed; i-- > 0;) {
    Slot& slot = slots[i];
    const std::string& target = replacements[i].target;
    if (!slot.old_name.empty()) {
      if (MoveFileExA(slot.old_name.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        slot.old_name.clear();
      }
    } else if (slot.live_attributes == INVALID_FILE_ATTRIBUTES) {
      Remove(target);  // the target did not exist before the swap
    }
  }
}

}  // namespace

Status ReplaceWin32Files(const std::vector<FileReplacement>& replacements) {
  std::vector<Slot> slots(replacements.size());
  for (size_t i = 0; i < replacements.size(); ++i) {
    Status s = Stage(replacements[i], slots[i]);
    if (!s.ok()) return s;
  }
  for (size_t i = 0; i < replacements.size(); ++i) {
    Status s = ProbeLive(replacements[i], slots[i]);
    if (!s.ok()) return s;
  }
  for (size_t i = 0; i < replacements.size(); ++i) {
    TakeLiveAttributes(slots[i]);
    // The last target is never put back: its rename is the last step that can fail.
    if (i + 1 < replacements.size()) KeepOld(replacements[i], slots[i]);
  }
  for (size_t i = 0; i < replacements.size(); ++i) {
    const FileReplacement& r = replacements[i];
    if (!MoveFileExA(slots[i].staged.c_str(), r.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Status failed = LastError("rename", r.target);
      Restore(replacements, slots, i);
      return failed;
    }
    slots[i].staged.clear();
  }
  slots.clear();  // drops the second names of the old targets
  for (const FileReplacement& r : replacements) {
    if (!Remove(r.source)) return LastError("delete", r.source);
  }
  return Status::OK();
}

void RemoveSwapLeftovers(const std::string& directory) {
  std::vector<DirEntry> entries;
  if (!ListDirectory(directory, &entries).ok()) return;
  for (const DirEntry& entry : entries) {
    const std::string& name = entry.name;
    for (const char* suffix : {kStagedSuffix, kOldSuffix}) {
      std::string_view end(suffix);
      if (name.size() > end.size() + 1 && name[0] == '.' &&
          name.compare(name.size() - end.size(), end.size(), end) == 0) {
        // An open leftover belongs to a swap still running (in another copy); it stays.
        DeleteFileA((directory + name).c_str());
      }
    }
  }
}

}  // namespace marlwick::win32
