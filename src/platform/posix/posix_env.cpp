/*
 * Carries the Env interface onto POSIX. Each board path is first resolved through one
 * PathResolver, which looks names up in the shared DirectoryIndex. The POSIX path it yields then
 * goes to the posix helpers for opening, copying, replacing, locking, watching and running
 * batches. Open and GetAttributes give the resolver a check that opens or stats each
 * last-component candidate, so the call that finds an entry under its written name also supplies
 * the result. Env::Default builds one PosixEnv per process and never destroys it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/env.h"
#include "platform/path_rules.h"
#include "platform/posix/batch_runner.h"
#include "platform/posix/directory_index.h"
#include "platform/posix/file_swap.h"
#include "platform/posix/file_transfer.h"
#include "platform/posix/inotify_watch.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/native_attributes.h"
#include "platform/posix/owner_switch.h"
#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_file.h"
#include "platform/posix/search_path.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/web_address.h"
#include "platform/swap_leftovers.h"

namespace marlwick {
namespace {

using posix::ErrnoError;
using posix::JoinPosix;

class PosixEnv : public Env {
 public:
  PosixEnv() : resolver_(index_) {}

  Status OpenFile(const std::string& path, Access access, Share share, Disposition disposition,
                  std::unique_ptr<File>* file) override {
    // Links are not followed here, so O_NOFOLLOW is set; a symbolic link as the last component
    // fails with ELOOP, which Open reports as an untrusted file rather than a plain error.
    return Open(path, access, share, disposition, false, file);
  }

  Status OpenFileThroughLinks(const std::string& path, Access access, Share share,
                              Disposition disposition, std::unique_ptr<File>* file) override {
    return Open(path, access, share, disposition, true, file);
  }

  Status GetAttributes(const std::string& path, FileAttributes* attributes) override {
    *attributes = FileAttributes();
    // The stat that finds the entry under its own name gives its attributes as well; only a
    // name found in another case or as an alias is asked again.
    posix::EntryStat entry;
    std::string stated;
    std::string native;
    // The check records only the candidate whose stat succeeded; if none did, `stated` stays empty
    // and differs from any resolved path.
    Status s = resolver_.ResolveExisting(path, &native, [&](const std::string& candidate) {
      int error = posix::StatEntry(AT_FDCWD, candidate, &entry);
      if (error == 0) stated = candidate;
      return error;
    });
    if (!s.ok()) return s;
    // Either no candidate stat succeeded or the resolver settled on another stored name, so
    // `entry` does not describe `native` and must be filled again.
    if (native != stated) {
      if (int error = posix::StatEntry(AT_FDCWD, native, &entry); error != 0) {
        return ErrnoError(error, "stat", path, native);
      }
    }
    // The base name comes from the resolved path, so the attributes carry the stored name, not the
    // one written.
    posix::FillAttributes(entry, posix::BaseNameOf(native), attributes);
    return Status::OK();
  }

  Status FindFiles(const std::string& pattern, const SearchFilter& filter,
                   std::vector<DirEntry>* entries) override {
    entries->clear();
    posix::BoardPath parsed;
    Status s = posix::ParseBoardPath(pattern, &parsed);
    if (!s.ok()) return s;
    // A pattern that is only a root, such as "C:\" or "/", has no mask to match, so it finds
    // nothing.
    if (parsed.components.empty()) return ErrnoError(ENOENT, "search", pattern);
    std::string mask = parsed.components.back();
    // For "C:\docs\*.txt" the mask is "*.txt" and the text up to and including the separator at
    // `cut`, "C:\docs\", is resolved as the directory; with no separator the search runs in the
    // parsed root or ".".
    size_t cut = LastSeparator(pattern);
    std::string directory = parsed.root.empty() ? "." : parsed.root;
    if (cut != std::string::npos) {
      s = resolver_.ResolveExisting(pattern.substr(0, cut + 1), &directory);
      if (!s.ok()) return s;
    }

    int read_error = 0;
    std::shared_ptr<const std::vector<posix::DirectoryIndex::Entry>> listed =
        CandidateEntries(directory, mask, &read_error);
    // Only an absent directory is "not found"; one that cannot be read says why.
    if (!listed) return ErrnoError(read_error, "read directory", pattern, directory);
    // A plain name was already looked up, and a mask that MatchesEveryName accepts needs no test,
    // so only other wildcard masks are matched entry by entry.
    bool match_each = HasWildcards(mask) && !MatchesEveryName(mask);
    // Entries are asked relative to their directory, so the kernel does not walk the whole
    // path again for each.
    posix::UniqueFd directory_fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory_fd.get() < 0) return ErrnoError(errno, "open directory", pattern, directory);
    // Without per-entry matching every listed entry is a candidate, so the vector is sized once.
    if (!match_each) entries->reserve(listed->size());
    for (const auto& entry : *listed) {
      // An entry is kept when the mask matches either its long or its short name.
      if (match_each && !WildcardMatch(mask, entry.name) &&
          !WildcardMatch(mask, entry.short_name)) {
        continue;
      }
      DirEntry out;
      // A readdir kind of kOther, or a filter that asks for details, needs a real stat through the
      // directory descriptor.
      if (!filter.details && entry.kind != posix::DirectoryIndex::Kind::kOther) {
        // What readdir said of a plain file or directory is all the kinds need.
        posix::KindsFromName(entry.name, entry.kind == posix::DirectoryIndex::Kind::kDirectory,
                             &out.attributes);
      } else if (!posix::AttributesAt(directory_fd.get(), entry.name, entry.name, &out.attributes)
                      .ok()) {
        continue;  // vanished since the index was read
      }
      if (!filter.Admits(out.attributes)) continue;
      out.name = entry.name;
      out.short_name = entry.short_name;
      entries->push_back(std::move(out));
    }
    return Status::OK();
  }

  Status GetLongPath(const std::string& path, std::string* long_path) override {
    long_path->clear();
    posix::BoardPath parsed;
    std::vector<std::string> stored;
    Status s = resolver_.StoredComponents(path, &parsed, &stored);
    if (!s.ok()) return s;
    // A drive path keeps its drive and "\\" separators, a POSIX path its "/"; a relative
    // path stays relative.
    char separator = parsed.prefix == "/" ? '/' : '\\';
    bool relative = parsed.prefix.empty();
    std::string out = parsed.prefix == "/" ? "" : parsed.prefix;
    // "C:\docs\readme.txt" with stored names {"Docs", "ReadMe.txt"} gives "C:\Docs\ReadMe.txt";
    // "/tmp/x" gives "/tmp/x"; relative "a\b" gives "a\b" with no leading separator.
    for (size_t i = 0; i < stored.size(); ++i) {
      if (!(relative && i == 0)) out += separator;
      out += stored[i];
    }
    // A bare root keeps its separator: "C:\" stays "C:\" and "/" stays "/"; an empty relative path
    // stays "".
    if (stored.empty() && !relative) out += separator;
    *long_path = out;
    return Status::OK();
  }

  Status GetShortPath(const std::string& path, std::string* short_path) override {
    short_path->clear();
    posix::BoardPath parsed;
    Status s = posix::ParseBoardPath(path, &parsed);
    if (!s.ok()) return s;
    // Walk the text itself so that the separators stay as given.
    size_t pos = parsed.prefix.size() == 2 ? 2 : 0;
    std::string out = path.substr(0, pos);
    std::string current = parsed.root;
    while (pos < path.size()) {
      if (path[pos] == '\\' || path[pos] == '/') {
        out += path[pos++];
        continue;
      }
      size_t end = path.find_first_of("\\/", pos);
      if (end == std::string::npos) end = path.size();
      std::string component = path.substr(pos, end - pos);
      std::string directory = current.empty() ? "." : current;
      std::string stored = component;
      // "." and ".." are kept as written and not looked up; `current` is joined with them so later
      // lookups run where they point.
      if (component != "." && component != "..") {
        std::optional<posix::DirectoryIndex::Entry> found = index_.Lookup(directory, component);
        // The error names the POSIX candidate built from the stored names so far, so the message
        // shows which component is missing.
        if (!found) return ErrnoError(ENOENT, "find", path, JoinPosix(directory, component));
        stored = found->name;
        out += found->short_name;
      } else {
        out += component;
      }
      // `current` follows the stored name, so the next component is looked up inside the directory
      // that actually exists.
      current = JoinPosix(current, stored);
      pos = end;
    }
    *short_path = out;
    return Status::OK();
  }

  Status NativePath(const std::string& path, std::string* native) override {
    // A missing last component is allowed, so callers get a path for something they may be about
    // to create.
    return resolver_.ResolveForCreate(path, native);
  }

  Status CopyFile(const std::string& source, const std::string& target) override {
    std::string from, to;
    Status s = ResolveSourceAndTarget(source, target, &from, &to);
    // The source must exist; the target may still have to be made.
    return s.ok() ? posix::CopyNativeFile(from, to, source, target) : s;
  }

  Status DeleteFile(const std::string& path) override {
    std::string native;
    Status s = resolver_.ResolveExisting(path, &native);
    if (!s.ok()) return s;
    return posix::DeleteNativeFile(native, path);
  }

  Status ReplaceFile(const std::string& source, const std::string& target) override {
    return ReplaceFiles({{source, target}});
  }

  Status ReplaceFiles(const std::vector<FileReplacement>& replacements) override {
    std::vector<posix::NativeReplacement> natives;
    for (const FileReplacement& r : replacements) {
      // `from` and `to` start empty and are filled by ResolveSourceAndTarget; the board paths are
      // kept for error messages.
      posix::NativeReplacement native{"", "", r.source, r.target, r.expected_stamp};
      Status s = ResolveSourceAndTarget(r.source, r.target, &native.from, &native.to);
      // Every pair is resolved before ReplaceNativeFiles runs, so one bad path stops the batch
      // before any file is touched.
      if (!s.ok()) return s;
      // sweep_, built on RemoveSwapLeftovers, is handed each target's directory before any
      // replacement runs.
      sweep_.Once(posix::DirectoryOf(native.to));
      natives.push_back(std::move(native));
    }
    return posix::ReplaceNativeFiles(natives);
  }

  Status CreateDirectory(const std::string& path) override {
    std::string native;
    Status s = resolver_.ResolveForCreate(path, &native);
    if (!s.ok()) return s;
    // An existing directory gives EEXIST, which ErrnoError reports as an error rather than
    // not-found; the process umask narrows 0777.
    if (mkdir(native.c_str(), 0777) != 0) return ErrnoError(errno, "mkdir", path, native);
    return Status::OK();
  }

  Status StartBatch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) override {
    return posix::StartPosixBatch(resolver_, batch_file, batch);
  }

  bool ProgramInstalled(const std::string& program) override {
    return posix::OnSearchPath(program);
  }

  Status CheckCanWriteIn(const std::string& directory) override {
    std::string native;
    // Creating an entry needs both write and search permission on the directory; AT_EACCESS makes
    // faccessat use the effective IDs instead of the real ones.
    Status s = resolver_.ResolveExisting(directory, &native);
    if (!s.ok()) return s;
    // Asked for the user the process works as, which root's switch to the board's owner set.
    if (faccessat(AT_FDCWD, native.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      return ErrnoError(errno, "write in", directory, native);
    }
    return Status::OK();
  }

  Status AcquireInstanceLock(const std::string& home_directory,
                             std::unique_ptr<InstanceLock>* lock) override {
    std::string native;
    // The home directory resolves like a path to create, so a missing last component still yields
    // a POSIX path for the lock helper.
    Status s = NativePath(home_directory, &native);
    if (!s.ok()) return s;
    return posix::AcquirePosixInstanceLock(native, lock);
  }
  Status BecomeOwnerOf(const std::string& home_directory) override {
    std::string native;
    Status s = NativePath(home_directory, &native);
    return s.ok() ? posix::BecomeOwnerOf(native, home_directory) : s;
  }
  void ActivatePrevInstance(const std::string& home_directory) override {
    std::string native;
    // With no return value, an unresolvable home directory simply means no knock is sent.
    if (NativePath(home_directory, &native).ok()) posix::KnockOnRunningCopy(native);
  }
  Status AskRunningCopy(const std::string& home_directory, std::string_view request, size_t limit,
                        std::string* answer) override {
    std::string native;
    Status s = NativePath(home_directory, &native);
    return s.ok() ? posix::AskPosixRunningCopy(native, request, limit, answer) : s;
  }
  bool WatcherOfBoard(const std::string& home_directory, int64_t* process) override {
    std::string native;
    // False both when the path does not resolve and when no watcher holds the lock; `process` is
    // only passed on after a successful resolve.
    return NativePath(home_directory, &native).ok() && posix::WatcherHoldingLock(native, process);
  }
  void WatchStopSignals() override { posix::WatchStopSignals(); }
  int StopSignal() override { return posix::ReceivedStopSignal(); }
  void TreatHangUpAsReload() override { posix::TreatHangUpAsReload(); }
  bool TakeReloadRequest() override { return posix::TakeReloadRequest(); }
  Status OpenChangeWatch(std::unique_ptr<ChangeWatch>* watch) override {
    // The callback captures `this`; the default env is never destroyed, so the watch cannot
    // outlive it.
    return posix::OpenInotifyWatch(
        [this](const std::string& path, std::string* native) {
          return resolver_.ResolveExisting(path, native);
        },
        watch);
  }
  Status OpenWebAddress(const std::string& address) override {
    return posix::OpenPosixWebAddress(address);
  }

  LocalTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    LocalTime now;
    // If the local time cannot be computed, only `bias_known` is cleared and the other fields keep
    // their defaults.
    if (localtime_r(&ts.tv_sec, &local) == nullptr) {
      now.bias_known = false;
      return now;
    }
    now.year = local.tm_year + 1900;
    now.month = local.tm_mon + 1;
    now.day = local.tm_mday;
    now.weekday = local.tm_wday;
    now.hour = local.tm_hour;
    now.minute = local.tm_min;
    // A leap second (tm_sec 60) is clamped to 59.
    now.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    now.microsecond = static_cast<int>(ts.tv_nsec / 1000);
    // tm_gmtoff is seconds east of UTC, and the bias is its negation in minutes: UTC+2 gives
    // tm_gmtoff 7200 and bias -120.
    now.bias_minutes = static_cast<int>(-local.tm_gmtoff / 60);
    return now;
  }

  std::string TempDirectory() override {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }

  Status CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                              std::string* path) override {
    path->clear();
    std::string native;
    Status s = resolver_.ResolveExisting(directory, &native);
    if (!s.ok()) return s;
    std::string name_template = JoinPosix(native, prefix + "XXXXXX");
    // mkostemp replaces the trailing "XXXXXX" in place and creates the file exclusively; UniqueFd
    // holds the descriptor while the file itself stays.
    posix::UniqueFd fd(mkostemp(name_template.data(), O_CLOEXEC));
    if (fd.get() < 0) return ErrnoError(errno, "create", directory, native);
    *path = JoinAsWritten(directory, posix::BaseNameOf(name_template));
    return Status::OK();
  }

  std::string ExecutablePath() override {
    char buffer[4096];
    // readlink does not terminate the buffer, so exactly `n` bytes are used.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // On failure the program's name stands in for the path.
    if (n <= 0) return "marlwick";
    return std::string(buffer, static_cast<size_t>(n));
  }

 private:
  // An existing source, and a target that may still have to be created.
  Status ResolveSourceAndTarget(const std::string& source, const std::string& target,
                                std::string* from, std::string* to) {
    Status s = resolver_.ResolveExisting(source, from);
    // The target is only resolved once the source has been found.
    return s.ok() ? resolver_.ResolveForCreate(target, to) : s;
  }

  // The entries of `directory` that `mask` may select: the one a plain name denotes (looked
  // up, so that the cost stays flat in big directories), or the whole reading for a mask with
  // wildcards (FindFiles matches each). nullptr, with `read_error` set, when the directory
  // cannot be read.
  std::shared_ptr<const std::vector<posix::DirectoryIndex::Entry>> CandidateEntries(
      const std::string& directory, const std::string& mask, int* read_error) {
    if (HasWildcards(mask)) return index_.Entries(directory, read_error);
    auto single = std::make_shared<std::vector<posix::DirectoryIndex::Entry>>();
    std::optional<posix::DirectoryIndex::Entry> found = index_.Lookup(directory, mask, read_error);
    if (found) {
      single->push_back(std::move(*found));
    } else if (*read_error != 0) {
      return nullptr;
    }
    return single;
  }

  Status Open(const std::string& path, Access access, Share share, Disposition disposition,
              bool follow_links, std::unique_ptr<File>* file) {
    file->reset();
    // The open that finds the file under its own name is the open; only a name found in
    // another case or as an alias, or a file still to be made, is opened again. The first
    // open never creates: a missing name may still be stored in another case.
    posix::UniqueFd opened;
    std::string opened_at;
    // Each candidate is opened without O_CREAT, and `opened` and `opened_at` are reset per call,
    // so they describe the last candidate tried even when that open failed.
    auto open_existing = [&](const std::string& candidate) {
      int fd =
          posix::OpenNativeDescriptor(candidate, access, Disposition::kOpenExisting, follow_links);
      int error = fd < 0 ? errno : 0;
      opened.reset(fd);
      opened_at = candidate;
      return error;
    };
    std::string native;
    Status s = disposition == Disposition::kOpenExisting
                   ? resolver_.ResolveExisting(path, &native, open_existing, "open")
                   : resolver_.ResolveForCreate(path, &native, open_existing, "open");
    // A symbolic link met without following gets OpenError's untrusted report, naming the POSIX
    // path the status carries.
    if (s.code() == ELOOP) return posix::OpenError(ELOOP, path, s.native_path(), follow_links);
    if (!s.ok()) return s;
    // The first open failed (a file still to be created) or the resolver settled on another name,
    // so the helper opens `native` fresh, creating it if the disposition allows.
    if (opened.get() < 0 || native != opened_at) {
      return posix::OpenPosixFile(native, path, access, share, disposition, follow_links, file);
    }
    // The descriptor already open on `native` is kept; `created` is false because the check never
    // creates. AdoptPosixFile still checks the kind and links, locks and truncates.
    return posix::AdoptPosixFile(opened.release(), path, opened_at, access, share, disposition,
                                 follow_links, false, file);
  }

  // index_ is declared before resolver_, which holds a reference to it, so it is constructed
  // first.
  posix::DirectoryIndex index_;
  posix::PathResolver resolver_;
  SwapLeftoverSweep sweep_{posix::RemoveSwapLeftovers};
};

}  // namespace

// The function-local static is initialised once, even when threads first call here together.
Env& Env::Default() {
  static PosixEnv* env = new PosixEnv();  // never destroyed: used until the process ends
  return *env;
}

}  // namespace marlwick
