#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/change_watch.h"
#include "platform/status.h"

namespace marlwick {

// What an open asks for. kAppend writes only, every write landing at the end of the file as
// it is at that moment, also when other programs append between two writes.
enum class Access { kRead, kWrite, kReadWrite, kAppend };

// What an open denies to every other open of the same file while it is held.
enum class Share { kDenyNone, kDenyRead, kDenyWrite, kDenyReadWrite };

// What an open does when the file is there or missing.
enum class Disposition {
  kOpenExisting,  // fail when missing
  kOpenAlways,    // create when missing
  kCreateAlways,  // create when missing, truncate to zero when present
};

struct FileAttributes {
  bool directory = false;
  bool hidden = false;
  bool system = false;
  bool read_only = false;
  uint64_t size = 0;
  int64_t modified_unix = 0;  // seconds since 1970, UTC
  // Changes whenever the file's content may have changed (another file in its place, a
  // write, a new size); 0 where the system cannot tell.
  uint64_t change_stamp = 0;
  // The stamp moves with any write from now on: the last one was longer ago than the file
  // system's times can tell apart. A write within that time may leave the stamp as it was.
  bool stamp_settled = false;
};

// A directory entry as a search returns it.
struct DirEntry {
  std::string name;        // as the file system stores it
  std::string short_name;  // its 8.3 form
  FileAttributes attributes;
};

// Which entries a search admits beyond ordinary files (read-only files are ordinary).
struct SearchFilter {
  bool hidden = false;
  bool system = false;
  bool directories = false;
  // Without details a search reports only the kind of each entry (directory, hidden,
  // system): size, date and read-only stay unset, which may spare a query per entry.
  bool details = true;

  // Whether an entry of these attributes is reported.
  bool Admits(const FileAttributes& a) const {
    return (!a.hidden || hidden) && (!a.system || system) && (!a.directory || directories);
  }
};

// The local wall clock, broken down, with the zone's bias (UTC = local + bias minutes).
struct LocalTime {
  int year = 1970;
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int weekday = 4;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;
  int bias_minutes = 0;
  bool bias_known = true;  // false when the system could not tell the zone
};

// An open file. Closed by Close() or by destruction; positions are byte offsets from 0.
class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at offset; fewer at the end of the file, none beyond it.
  virtual Status ReadAt(uint64_t offset, size_t n, std::string* out) = 0;
  virtual Status WriteAt(uint64_t offset, std::string_view data) = 0;
  // Writes at the end of the file as it is at the moment of the call.
  virtual Status Append(std::string_view data) = 0;
  virtual Status Size(uint64_t* size) = 0;
  virtual Status Truncate(uint64_t size) = 0;
  virtual Status Sync() = 0;
  virtual Status Close() = 0;
  // Fails (Status::untrusted()) unless the file is this program's own: a regular file of the
  // running user that no other user may write, under one name. Where files have no owner and
  // mode, only the names are counted.
  virtual Status CheckPrivate() = 0;
  // Lets only the file's owner read and write it, whatever the process's file mode mask.
  virtual Status MakePrivate() = 0;
};

// One file of Env::ReplaceFiles: `source` is to take the place of `target`.
struct FileReplacement {
  std::string source;
  std::string target;
  // When not 0, the target's change stamp as the caller read it: should the target have
  // changed since, nothing is replaced and the result says so (Status::changed()).
  uint64_t expected_stamp = 0;
};

// A batch file started by Env::StartBatch, running detached from this program.
class RunningBatch {
 public:
  virtual ~RunningBatch() = default;
  virtual bool Running() = 0;
  // Ends the batch and everything it started: asked to stop, then killed two seconds later.
  virtual void End() = 0;
};

// A request a later start made of the copy that holds its board's lock (Env::AskRunningCopy).
class CopyRequest {
 public:
  virtual ~CopyRequest() = default;
  virtual const std::string& bytes() const = 0;
  // Sends the whole answer; the asking copy reads it to its end.
  virtual Status Answer(std::string_view answer) = 0;
};

// Proof that this copy of the program is the only one running for its board; released when
// destroyed.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // True, once each, for every later start that asked this copy to come to the front.
  virtual bool TakeActivationRequest() = 0;
  // Lets a later start know that the copy holding the lock is a watcher (see
  // Env::WatcherOfBoard), for as long as the lock is held.
  virtual Status MarkAsWatcher() = 0;
  // The next request a later start made of this copy, when one waits (null when none does):
  // its bytes, at most `limit`, from a process of the board's owner or root. A request from
  // anyone else is closed unanswered, and the result is untrusted. A start that only asked
  // this copy to come to the front sends no bytes.
  virtual Status TakeRequest(size_t limit, std::unique_ptr<CopyRequest>* request) = 0;
};

// The operating-system layer: the only door through which the engine reaches files, the
// clock and the process. Paths are the board's Windows-style text; each implementation
// says how it maps them.
class Env {
 public:
  virtual ~Env() = default;

  // The implementation for the operating system this program was built for.
  static Env& Default();

  // Opens a file under one of the names this program works with (record files, stores, work
  // copies, markers, logs, spools, extracted files): a symbolic link (or other reparse
  // point) in place of the file is never followed, and a file opened for writing or emptied
  // must have one name only, so that nothing outside the board is written through a name
  // someone else planted here.
  virtual Status OpenFile(const std::string& path, Access access, Share share,
                          Disposition disposition, std::unique_ptr<File>* file) = 0;
  // As OpenFile, but through links: for the files the sysop keeps in the board's directories
  // (archives, MP3 files, FILES.BBS, the configuration), which may be linked into several.
  virtual Status OpenFileThroughLinks(const std::string& path, Access access, Share share,
                                      Disposition disposition, std::unique_ptr<File>* file) = 0;
  virtual Status GetAttributes(const std::string& path, FileAttributes* attributes) = 0;
  // Lists the entries that the last component of `pattern` ("*" and "?" wildcards, matched
  // without regard to case against the name or its short name) admits, in byte order of
  // their names. A directory that does not exist gives an error.
  virtual Status FindFiles(const std::string& pattern, const SearchFilter& filter,
                           std::vector<DirEntry>* entries) = 0;
  // The path with every component spelled as stored (long names, stored case).
  virtual Status GetLongPath(const std::string& path, std::string* long_path) = 0;
  // The path with every component replaced by its short name.
  virtual Status GetShortPath(const std::string& path, std::string* short_path) = 0;
  // The path in the operating system's own form, for handing to other programs.
  virtual Status NativePath(const std::string& path, std::string* native) = 0;
  // Makes `target` a private work copy of `source` (CheckPrivate passes it), over an existing
  // target; neither is opened through a link. Fails while another program holds the target.
  virtual Status CopyFile(const std::string& source, const std::string& target) = 0;
  // Fails while another program holds the file.
  virtual Status DeleteFile(const std::string& path) = 0;
  // Puts the content of `source` in place of `target` so that at every moment the target
  // is either entirely old or entirely new, then removes the source. Fails, leaving both
  // as they were, while another program holds the target. The source must be this program's
  // own private file (File::CheckPrivate), checked on the descriptor it is copied from; the
  // new target keeps the old target's mode, or takes the source's where there was none.
  // Neither is opened through a link.
  virtual Status ReplaceFile(const std::string& source, const std::string& target) = 0;
  // As ReplaceFile for files that belong together, all or none: fails, leaving every target
  // as it was, while another program holds any of them. The targets change in one burst at
  // the very end; a run killed inside that burst leaves some targets new and the others
  // old, so a caller that must keep the files together records its intent beforehand.
  virtual Status ReplaceFiles(const std::vector<FileReplacement>& replacements) = 0;
  virtual Status CreateDirectory(const std::string& path) = 0;

  // Starts a batch file (lines ending in CR LF) through the command interpreter, hidden and
  // detached, without waiting. Its input reads end of file; its output goes nowhere.
  virtual Status StartBatch(const std::string& batch_file,
                            std::unique_ptr<RunningBatch>* batch) = 0;

  // True when the command interpreter could start the program that a command line's first
  // word names: a path to an executable file, or a name found on the search path. Shell
  // built-ins are not programs and count as missing.
  virtual bool ProgramInstalled(const std::string& program) = 0;

  // OK when this process may create and remove files in the directory; otherwise what stands
  // in the way (no permission, a read-only file system, no such directory). Nothing is created.
  virtual Status CheckCanWriteIn(const std::string& directory) = 0;

  // Takes the lock that lets one copy run per board, the board being its home directory;
  // fails with a sharing violation while another copy holds it, whoever started it, and as
  // untrusted when something other than a regular file stands in the lock file's place.
  virtual Status AcquireInstanceLock(const std::string& home_directory,
                                     std::unique_ptr<InstanceLock>* lock) = 0;
  // A process with the system's full rights that works on a board owned by another user
  // becomes that user, for good: its user, group and supplementary groups. Anyone else keeps
  // what it has. Fails where the switch cannot be made whole; the caller then stops at once.
  virtual Status BecomeOwnerOf(const std::string& home_directory) = 0;
  // Asks the copy holding the lock of `home_directory` to come to the front. Best effort: a
  // copy that does not answer is left alone.
  virtual void ActivatePrevInstance(const std::string& home_directory) = 0;
  // Sends `request` to the copy holding the lock of `home_directory` and waits for its whole
  // answer (at most `limit` bytes; "" when the copy closes without one). Believes only a copy
  // run by the board's owner or root: from any other the result is untrusted, and nothing is
  // sent. A stop signal ends the wait.
  virtual Status AskRunningCopy(const std::string& home_directory, std::string_view request,
                                size_t limit, std::string* answer) = 0;
  // True when the copy holding the lock of `home_directory` marked itself as a watcher
  // (InstanceLock::MarkAsWatcher); `process` is its process id.
  virtual bool WatcherOfBoard(const std::string& home_directory, int64_t* process) = 0;

  // From here on the system's requests to end the program (SIGINT, SIGTERM, SIGHUP) no
  // longer end it at once: StopSignal reports them, and the run stops at the next file.
  virtual void WatchStopSignals() = 0;
  // The first such request received, as its signal number; 0 while there is none.
  virtual int StopSignal() = 0;
  // Watch mode, the daemons' convention: from now on SIGHUP asks for the configuration to be
  // read again instead of ending the program. Nothing where the system has no such signal.
  virtual void TreatHangUpAsReload() = 0;
  // True, once, after each such request.
  virtual bool TakeReloadRequest() = 0;
  // The system's change notification for directories; fails where the system offers none.
  virtual Status OpenChangeWatch(std::unique_ptr<ChangeWatch>* watch) = 0;

  // Opens a web address with the user's browser; fails when there is none to open it.
  virtual Status OpenWebAddress(const std::string& address) = 0;

  virtual LocalTime Now() = 0;
  virtual std::string TempDirectory() = 0;
  // Creates a new empty file with a unique name in `directory` and returns its path.
  virtual Status CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                                      std::string* path) = 0;
  // The running program's file name with its directory.
  virtual std::string ExecutablePath() = 0;
};

// Forwards every call to another Env; derive from it to change one call (tests fail a chosen
// call, set the clock).
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}
  Env& target() const { return target_; }

  Status OpenFile(const std::string& path, Access access, Share share, Disposition disposition,
                  std::unique_ptr<File>* file) override {
    return target_.OpenFile(path, access, share, disposition, file);
  }
  Status OpenFileThroughLinks(const std::string& path, Access access, Share share,
                              Disposition disposition, std::unique_ptr<File>* file) override {
    return target_.OpenFileThroughLinks(path, access, share, disposition, file);
  }
  Status GetAttributes(const std::string& path, FileAttributes* attributes) override {
    return target_.GetAttributes(path, attributes);
  }
  Status FindFiles(const std::string& pattern, const SearchFilter& filter,
                   std::vector<DirEntry>* entries) override {
    return target_.FindFiles(pattern, filter, entries);
  }
  Status GetLongPath(const std::string& path, std::string* long_path) override {
    return target_.GetLongPath(path, long_path);
  }
  Status GetShortPath(const std::string& path, std::string* short_path) override {
    return target_.GetShortPath(path, short_path);
  }
  Status NativePath(const std::string& path, std::string* native) override {
    return target_.NativePath(path, native);
  }
  Status CopyFile(const std::string& source, const std::string& target) override {
    return target_.CopyFile(source, target);
  }
  Status DeleteFile(const std::string& path) override { return target_.DeleteFile(path); }
  Status ReplaceFile(const std::string& source, const std::string& target) override {
    return target_.ReplaceFile(source, target);
  }
  Status ReplaceFiles(const std::vector<FileReplacement>& replacements) override {
    return target_.ReplaceFiles(replacements);
  }
  Status CreateDirectory(const std::string& path) override { return target_.CreateDirectory(path); }
  Status StartBatch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) override {
    return target_.StartBatch(batch_file, batch);
  }
  bool ProgramInstalled(const std::string& program) override {
    return target_.ProgramInstalled(program);
  }
  Status CheckCanWriteIn(const std::string& directory) override {
    return target_.CheckCanWriteIn(directory);
  }
  Status AcquireInstanceLock(const std::string& home_directory,
                             std::unique_ptr<InstanceLock>* lock) override {
    return target_.AcquireInstanceLock(home_directory, lock);
  }
  Status BecomeOwnerOf(const std::string& home_directory) override {
    return target_.BecomeOwnerOf(home_directory);
  }
  void ActivatePrevInstance(const std::string& home_directory) override {
    target_.ActivatePrevInstance(home_directory);
  }
  bool WatcherOfBoard(const std::string& home_directory, int64_t* process) override {
    return target_.WatcherOfBoard(home_directory, process);
  }
  Status AskRunningCopy(const std::string& home_directory, std::string_view request, size_t limit,
                        std::string* answer) override {
    return target_.AskRunningCopy(home_directory, request, limit, answer);
  }
  void TreatHangUpAsReload() override { target_.TreatHangUpAsReload(); }
  bool TakeReloadRequest() override { return target_.TakeReloadRequest(); }
  Status OpenChangeWatch(std::unique_ptr<ChangeWatch>* watch) override {
    return target_.OpenChangeWatch(watch);
  }
  void WatchStopSignals() override { target_.WatchStopSignals(); }
  int StopSignal() override { return target_.StopSignal(); }
  Status OpenWebAddress(const std::string& address) override {
    return target_.OpenWebAddress(address);
  }
  LocalTime Now() override { return target_.Now(); }
  std::string TempDirectory() override { return target_.TempDirectory(); }
  Status CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                              std::string* path) override {
    return target_.CreateUniqueTempFile(directory, prefix, path);
  }
  std::string ExecutablePath() override { return target_.ExecutablePath(); }

 private:
  Env& target_;
};

}  // namespace marlwick
