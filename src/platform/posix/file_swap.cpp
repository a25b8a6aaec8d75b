#include "platform/posix/file_swap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string_view>

#include "platform/posix/file_transfer.h"
#include "platform/posix/native_attributes.h"
#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/unique_fd.h"

namespace marlwick::posix {
namespace {

// A staged copy is ".NAME.marlwick-new.XXXXXX" beside its target, the second name of an old
// target ".NAME.marlwick-old.XXXXXX" with the same six characters: names no board program
// and no sysop uses, so that a later swap can remove what a killed one left.
constexpr std::string_view kStagedMark = ".marlwick-new.";
constexpr std::string_view kOldMark = ".marlwick-old.";
constexpr size_t kUniqueLength = 6;

bool IsSwapLeftover(std::string_view name) {
  if (name.size() < 2 + kStagedMark.size() + kUniqueLength || name[0] != '.') return false;
  std::string_view mark =
      name.substr(name.size() - kUniqueLength - kStagedMark.size(), kStagedMark.size());
  return mark == kStagedMark || mark == kOldMark;
}

int Probe(const SwapProbe& probe, SwapStep step, const std::string& native) {
  return probe ? probe(step, native) : 0;
}

// One file of the swap. Whatever a failed swap leaves under a hidden name is removed with it.
struct Slot {
  UniqueFd source;
  std::string staged;  // the hidden name of the new content, "" once it is renamed
  UniqueFd staged_fd;  // locked, so that no sweep of leftovers takes it
  UniqueFd live;       // the old target, locked; none when the target did not exist
  std::string old_name;

  ~Slot() {
    if (!staged.empty()) unlink(staged.c_str());
    if (!old_name.empty()) unlink(old_name.c_str());
  }
};

Status Stage(const NativeReplacement& r, const SwapProbe& probe, Slot& slot) {
  Status s = OpenDistinctSource(r.from, r.to, r.source, r.target, &slot.source);
  // Only this program's own work takes a live file's place, checked on the descriptor that
  // is copied from.
  if (s.ok()) s = CheckPrivateDescriptor(slot.source.get(), r.source, r.from);
  if (!s.ok()) return s;
  if (int e = Probe(probe, SwapStep::kStage, r.to)) return ErrnoError(e, "create", r.target, r.to);
  std::string name =
      JoinPosix(DirectoryOf(r.to), "." + BaseNameOf(r.to) + std::string(kStagedMark) +
                                       std::string(kUniqueLength, 'X'));
  slot.staged_fd.reset(mkostemp(name.data(), O_CLOEXEC));
  if (slot.staged_fd.get() < 0) return ErrnoError(errno, "create", r.target, name);
  slot.staged = name;
  if (!TryLockExclusive(slot.staged_fd.get())) return SharingViolation(r.target, name);
  s = CopyDescriptor(slot.source.get(), slot.staged_fd.get(), r.source, r.target);
  if (!s.ok()) return s;
  if (int e = Probe(probe, SwapStep::kFlushStaged, slot.staged)) {
    return ErrnoError(e, "fsync", r.target, slot.staged);
  }
  if (fsync(slot.staged_fd.get()) != 0) return ErrnoError(errno, "fsync", r.target, slot.staged);
  return Status::OK();
}

// Locks the live target, as a Windows move over a file in use fails, and gives the staged
// copy its mode (and owner and group where permitted); a new target takes the source's mode.
// A link in the target's place is refused, not read through.
Status LockLive(const NativeReplacement& r, const SwapProbe& probe, Slot& slot) {
  if (int e = Probe(probe, SwapStep::kLockLive, r.to)) return ErrnoError(e, "open", r.target, r.to);
  slot.live.reset(open(r.to.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (slot.live.get() < 0) {
    if (errno != ENOENT) return OpenError(errno, r.target, r.to, false);
    struct stat source {};
    if (fstat(slot.source.get(), &source) != 0) return ErrnoError(errno, "fstat", r.source, r.from);
    fchmod(slot.staged_fd.get(), source.st_mode & 07777);
    return Status::OK();
  }
  struct stat st {};
  if (fstat(slot.live.get(), &st) == 0) {
    fchmod(slot.staged_fd.get(), st.st_mode & 07777);
    if (fchown(slot.staged_fd.get(), st.st_uid, st.st_gid) != 0) {
      // Only the owner may be kept where permitted; the mode is kept regardless.
    }
  }
  if (!TryLockExclusive(slot.live.get())) return SharingViolation(r.target, r.to);
  // Checked under the lock: a board program that locks cannot change the file from here
  // to the rename.
  if (r.expected_stamp != 0 && fstat(slot.live.get(), &st) == 0 &&
      ChangeStamp(st) != r.expected_stamp) {
    return Status::Changed("Changed by another program meanwhile: " + r.target);
  }
  return Status::OK();
}

// Without a second name (a file system without hard links) the old target cannot be put
// back after a later rename fails; the caller's record of the swap must then finish it.
void KeepOld(const NativeReplacement& r, const SwapProbe& probe, Slot& slot) {
  if (slot.live.get() < 0 || Probe(probe, SwapStep::kKeepOld, r.to) != 0) return;
  std::string name = slot.staged;
  name.replace(name.size() - kUniqueLength - kStagedMark.size(), kStagedMark.size(), kOldMark);
  if (link(r.to.c_str(), name.c_str()) == 0) slot.old_name = name;
}

// Puts back the targets renamed before the rename that failed, last first.
void Restore(const std::vector<NativeReplacement>& replacements, const SwapProbe& probe,
             std::vector<Slot>& slots, size_t renamed) {
  for (size_t i = renamed; i-- > 0;) {
    const std::string& to = replacements[i].to;
    Slot& slot = slots[i];
    if (Probe(probe, SwapStep::kRestore, to) != 0) continue;
    if (!slot.old_name.empty()) {
      if (rename(slot.old_name.c_str(), to.c_str()) == 0) slot.old_name.clear();
    } else if (slot.live.get() < 0) {
      unlink(to.c_str());  // the target did not exist before the swap
    }
  }
}

Status FlushDirectories(const std::vector<NativeReplacement>& replacements,
                        const SwapProbe& probe) {
  std::set<std::string> directories;
  for (const NativeReplacement& r : replacements) {
    std::string directory = DirectoryOf(r.to);
    if (!directories.insert(directory).second) continue;
    int e = Probe(probe, SwapStep::kFlushDirectory, directory);
    UniqueFd fd(e == 0 ? open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    if (e == 0 && (fd.get() < 0 || fsync(fd.get()) != 0)) e = errno;
    if (e != 0) return ErrnoError(e, "fsync directory", r.target, directory);
  }
  return Status::OK();
}

}  // namespace

Status ReplaceNativeFiles(const std::vector<NativeReplacement>& replacements,
                          const SwapProbe& probe) {
  std::vector<Slot> slots(replacements.size());
  for (size_t i = 0; i < replacements.size(); ++i) {
    Status s = Stage(replacements[i], probe, slots[i]);
    if (!s.ok()) return s;
  }
  for (size_t i = 0; i < replacements.size(); ++i) {
    Status s = LockLive(replacements[i], probe, slots[i]);
    if (!s.ok()) return s;
  }
  // The last target is never put back: its rename is the last step that can fail.
  for (size_t i = 0; i + 1 < replacements.size(); ++i) {
    KeepOld(replacements[i], probe, slots[i]);
  }

  for (size_t i = 0; i < replacements.size(); ++i) {
    const NativeReplacement& r = replacements[i];
    int e = Probe(probe, SwapStep::kRename, r.to);
    if (e == 0 && rename(slots[i].staged.c_str(), r.to.c_str()) != 0) e = errno;
    if (e != 0) {
      Restore(replacements, probe, slots, i);
      return ErrnoError(e, "rename", r.target, r.to);
    }
    slots[i].staged.clear();
  }

  // A failed flush leaves the sources, so that the caller can do the swap again.
  Status flushed = FlushDirectories(replacements, probe);
  slots.clear();  // unlocks the new targets and drops the second names of the old ones
  if (!flushed.ok()) return flushed;
  for (const NativeReplacement& r : replacements) {
    int e = Probe(probe, SwapStep::kRemoveSource, r.from);
    if (e == 0 && unlink(r.from.c_str()) != 0) e = errno;
    if (e != 0) return ErrnoError(e, "unlink", r.source, r.from);
  }
  return Status::OK();
}

void RemoveSwapLeftovers(const std::string& directory) {
  std::vector<std::string> leftovers;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (IsSwapLeftover(entry->d_name)) leftovers.push_back(JoinPosix(directory, entry->d_name));
    }
    closedir(dir);
  }
  for (const std::string& path : leftovers) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() >= 0 && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        TryLockExclusive(fd.get())) {
      unlink(path.c_str());
    }
  }
}

}  // namespace marlwick::posix
