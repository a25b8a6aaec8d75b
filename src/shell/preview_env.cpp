/*
 * Routes each file call of a preview either straight through to the wrapped environment or into
 * the preview's own directory, so the run reads and writes as it would on the board while the
 * board stays unchanged. Locate places a path in the preview's directory, under a mirrored work
 * directory, or on the board, and ForReading and ForWriting turn that place into the path actually
 * used. The overrides call them, first calling AskAsTheRunWould wherever the real call could be
 * refused. Three pieces of state tie the calls together: mirrors_ pairs each work directory with
 * its mirror, copies_ maps board files to their copies, and gone_ holds board files the run
 * deleted or moved away. Until Begin succeeds, and again after End, every override passes straight
 * through.
 */
#include "shell/preview_env.h"

#include <algorithm>
#include <cerrno>

#include "common/file_helpers.h"
#include "common/text.h"
#include "platform/path_rules.h"

namespace marlwick {
namespace {

// Any failure of GetAttributes counts as absent, not only a missing file.
bool Exists(Env& env, const std::string& path) {
  FileAttributes attributes;
  return env.GetAttributes(path, &attributes).ok();
}

// A file the preview removed is reported with kNotFound and ENOENT, as the real call would report
// it after a real delete.
Status Gone(const char* call, const std::string& path) {
  return Status::System(Status::Kind::kNotFound, ENOENT, call, path, "", "",
                        "Removed earlier in this preview");
}

// What the preview cannot place: `call` on `path` of the board.
Status Refusal(const char* call, const std::string& path) {
  // The errno is 0 because nothing on the system failed; the preview declined the call.
  return Status::System(Status::Kind::kPreviewed, 0, call, path, "", "",
                        "A preview writes nothing on the board");
}

}  // namespace

Status PreviewEnv::Begin(const std::string& directory,
                         const std::vector<std::string>& work_directories) {
  // End comes first, so a second Begin drops the previous preview's mirrors, copies and removals.
  End();
  std::string own;
  // The own directory is kept in native form so that Locate can compare it with other native
  // paths.
  Status s = target().NativePath(directory, &own);
  if (!s.ok()) return s;
  for (size_t i = 0; i < work_directories.size(); ++i) {
    std::string board;
    // A work directory with no native path is not mirrored, so its files are then handled as board
    // files.
    if (!target().NativePath(work_directories[i], &board).ok()) continue;
    // Mirrors are named by the directory's index in the list, not by how many were made: if the
    // first is skipped, the second is still work1.
    std::string mirror = JoinAsWritten(own, "work" + std::to_string(i));
    s = target().CreateDirectory(mirror);
    if (!s.ok()) return s;
    mirrors_.push_back({board, mirror});
  }
  // own_ is set last, so active() becomes true only once every mirror exists, and a failed Begin
  // leaves the layer passing calls through.
  own_ = own;
  return Status::OK();
}

void PreviewEnv::End() {
  own_.clear();
  mirrors_.clear();
  copies_.clear();
  gone_.clear();
  next_copy_ = 0;
}

PreviewEnv::Where PreviewEnv::Locate(const std::string& path) {
  Where where;
  // Locate asks target(), not this layer's NativePath, so it gets the board's path rather than a
  // mirror or copy.
  if (!target().NativePath(path, &where.native).ok()) where.native.clear();
  std::string rest;
  // The own directory is tested before the mirrors, and every mirror lies inside it, so a path
  // already routed to a mirror comes out kOwn.
  if (PathIsUnder(where.native, own_, &rest)) {
    where.place = Place::kOwn;
    return where;
  }
  // The first mirrored directory that contains the path wins, and `rest` is the part after it,
  // appended to that directory's mirror.
  for (const auto& [board, mirror] : mirrors_) {
    if (PathIsUnder(where.native, board, &rest)) {
      where.place = Place::kMirrored;
      where.mirror = mirror + rest;
      where.mirror_root = mirror;
      return where;
    }
  }
  return where;
}

bool PreviewEnv::ForReading(const std::string& path, std::string* routed) {
  *routed = path;
  if (!active()) return true;
  Where where = Locate(path);
  // Files in the preview's own directory, and paths with no native form, are read where they are.
  if (where.native.empty() || where.place == Place::kOwn) return true;
  // A removed file reads as absent even while the board still has it.
  if (gone_.count(where.native) != 0) return false;
  if (where.place == Place::kMirrored) {
    // The mirror is used only once something was written there; until then the board's file shows
    // through.
    if (Exists(target(), where.mirror)) *routed = where.mirror;
    return true;
  }
  // A board file with no copy is read from the board itself.
  if (auto copy = copies_.find(where.native); copy != copies_.end()) *routed = copy->second;
  return true;
}

// Only reached while active: Open, CopyFile and ReplaceFiles check active() before calling it.
Status PreviewEnv::ForWriting(const std::string& path, bool keep_content, std::string* routed) {
  *routed = path;
  Where where = Locate(path);
  if (where.place == Place::kOwn) return Status::OK();
  // A file the run could not address (its directory missing) fails as the run's call would.
  if (where.native.empty()) return target().NativePath(path, routed);
  // A file removed in the preview counts as absent, so writing it again does not bring back the
  // board's bytes.
  bool board_has_it = gone_.count(where.native) == 0 && Exists(target(), path);
  if (where.place == Place::kMirrored) {
    *routed = where.mirror;
    // The mirror's directories, outermost first, as the board has them.
    for (size_t at = where.mirror_root.size() + 1; at < where.mirror.size(); ++at) {
      // Each separator after the mirror root ends one directory: for root R and mirror R/a/b/f,
      // R/a and then R/a/b are made if missing, and failures here are not returned.
      if (!IsPathSeparator(where.mirror[at])) continue;
      std::string directory = where.mirror.substr(0, at);
      if (!Exists(target(), directory)) target().CreateDirectory(directory);
    }
    Status s;
    // Board bytes reach the mirror only on the first write that keeps content; once the mirror
    // file exists, the preview's earlier writes stay.
    if (keep_content && board_has_it && !Exists(target(), where.mirror)) {
      s = target().CopyFile(path, where.mirror);
    }
    // Writing a removed file brings it back for the rest of the preview.
    gone_.erase(where.native);
    return s;
  }
  auto copy = copies_.find(where.native);
  if (copy == copies_.end()) {
    // Copies are named by a counter plus the file name, so two board files both named log.txt
    // become 0-log.txt and 1-log.txt; the counter advances even if the copy below fails.
    std::string made =
        JoinAsWritten(own_, std::to_string(next_copy_++) + "-" + GetFileNameFromPath(path));
    // With keep_content false, or no board file, nothing is copied here, and whatever writes to
    // the returned path creates it.
    if (keep_content && board_has_it) {
      if (Status s = target().CopyFile(path, made); !s.ok()) return s;
    }
    // The copy is recorded only after it succeeds, so a failed copy is tried again on the next
    // write.
    copy = copies_.emplace(where.native, made).first;
  }
  gone_.erase(where.native);
  *routed = copy->second;
  return Status::OK();
}

Status PreviewEnv::AskAsTheRunWould(const std::string& path, Access access, Share share) {
  Where where = Locate(path);
  // Only files still on the board are asked; the preview's own, mirrored, removed or absent files
  // meet no such refusal here.
  if (where.place != Place::kBoard || gone_.count(where.native) != 0 || !Exists(target(), path)) {
    return Status::OK();
  }
  std::unique_ptr<File> file;
  // kOpenExisting never creates the file and the handle is closed at once, so the board's file is
  // opened but not changed.
  Status s = target().OpenFile(path, access, share, Disposition::kOpenExisting, &file);
  return s.ok() ? file->Close() : s;
}

Status PreviewEnv::Open(const std::string& path, Access access, Share share,
                        Disposition disposition, bool through_links, std::unique_ptr<File>* file) {
  // EnvWrapper is named explicitly so that the routed path does not pass through this class's
  // overrides a second time.
  auto open = [&](const std::string& at) {
    return through_links ? EnvWrapper::OpenFileThroughLinks(at, access, share, disposition, file)
                         : EnvWrapper::OpenFile(at, access, share, disposition, file);
  };
  if (!active()) return open(path);
  std::string routed;
  // Only a plain read of an existing file takes the read route; any other access or disposition
  // takes the write route.
  if (access == Access::kRead && disposition == Disposition::kOpenExisting) {
    if (!ForReading(path, &routed)) return Gone("open", path);
    return open(routed);
  }
  // The board's file is asked before any copy is made, so a share or permission refusal fails the
  // open as it would fail the run.
  if (Status s = AskAsTheRunWould(path, access, share); !s.ok()) return s;
  // kCreateAlways empties the file anyway, so only the other dispositions copy the board's bytes.
  Status s = ForWriting(path, disposition != Disposition::kCreateAlways, &routed);
  return s.ok() ? open(routed) : s;
}

Status PreviewEnv::OpenFile(const std::string& path, Access access, Share share,
                            Disposition disposition, std::unique_ptr<File>* file) {
  return Open(path, access, share, disposition, false, file);
}

Status PreviewEnv::OpenFileThroughLinks(const std::string& path, Access access, Share share,
                                        Disposition disposition, std::unique_ptr<File>* file) {
  return Open(path, access, share, disposition, true, file);
}

Status PreviewEnv::GetAttributes(const std::string& path, FileAttributes* attributes) {
  std::string routed;
  if (!ForReading(path, &routed)) {
    *attributes = FileAttributes();
    return Gone("stat", path);
  }
  return EnvWrapper::GetAttributes(routed, attributes);
}

Status PreviewEnv::FindFiles(const std::string& pattern, const SearchFilter& filter,
                             std::vector<DirEntry>* entries) {
  Status s = EnvWrapper::FindFiles(pattern, filter, entries);
  // A failed board listing is returned as it is, with no preview entries added.
  if (!active() || !s.ok()) return s;
  size_t cut = LastSeparator(pattern);
  std::string directory = cut == std::string::npos ? "." : pattern.substr(0, cut + 1);
  Where where = Locate(directory);
  if (where.place == Place::kOwn) return s;
  std::string folder = where.place == Place::kMirrored ? where.mirror : "";
  // The board's entries as the preview has left them, then what it wrote in a mirror.
  std::vector<DirEntry> kept;
  for (DirEntry& entry : *entries) {
    // Names are joined to the directory's native path so that they match the keys of gone_ and
    // copies_.
    std::string native = JoinAsWritten(where.native, entry.name);
    if (gone_.count(native) != 0) continue;
    if (!folder.empty() && Exists(target(), JoinAsWritten(folder, entry.name))) {
      continue;  // listed from the mirror below
    }
    // A file the preview wrote in its place shows as the copy is now.
    if (auto copy = copies_.find(native); copy != copies_.end()) {
      FileAttributes now;
      // A copy that cannot be read is left out of the listing.
      if (!target().GetAttributes(copy->second, &now).ok()) continue;
      // Size and times come from the copy, while hidden and system stay as the board listed them.
      now.hidden = entry.attributes.hidden;
      now.system = entry.attributes.system;
      entry.attributes = now;
    }
    kept.push_back(std::move(entry));
  }
  if (!folder.empty()) {
    std::vector<DirEntry> written;
    std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    // A failed mirror listing adds nothing, and the board's entries are still returned.
    if (EnvWrapper::FindFiles(JoinAsWritten(folder, mask), filter, &written).ok()) {
      kept.insert(kept.end(), written.begin(), written.end());
    }
    // Entries are sorted by name only when mirror entries were merged in; a board-only listing
    // keeps its order.
    std::sort(kept.begin(), kept.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  }
  *entries = std::move(kept);
  return Status::OK();
}

Status PreviewEnv::NativePath(const std::string& path, std::string* native) {
  if (active()) {
    // A work directory, or a file in one, is its mirror: the programs an archive command
    // starts work there.
    Where where = Locate(path);
    // The mirror path is given even before anything exists there, so a program that is started
    // writes into the mirror.
    if (where.place == Place::kMirrored) {
      *native = where.mirror;
      return Status::OK();
    }
    // A file the preview wrote in its place is named by its copy.
    if (auto copy = copies_.find(where.native); copy != copies_.end()) {
      *native = copy->second;
      return Status::OK();
    }
  }
  return EnvWrapper::NativePath(path, native);
}

Status PreviewEnv::CopyFile(const std::string& source, const std::string& target_path) {
  if (!active()) return EnvWrapper::CopyFile(source, target_path);
  std::string from, to;
  // The source is read where the preview last left it, and the target is asked for exclusive write
  // access, as the copy would open it.
  if (!ForReading(source, &from)) return Gone("copy", source);
  if (Status s = AskAsTheRunWould(target_path, Access::kWrite, Share::kDenyReadWrite); !s.ok()) {
    return s;
  }
  // No content is kept because the copy overwrites the whole target.
  Status s = ForWriting(target_path, false, &to);
  return s.ok() ? EnvWrapper::CopyFile(from, to) : s;
}

Status PreviewEnv::DeleteFile(const std::string& path) {
  if (!active()) return EnvWrapper::DeleteFile(path);
  Where where = Locate(path);
  // Files in the preview's own directory really are deleted.
  if (where.place == Place::kOwn) return EnvWrapper::DeleteFile(path);
  if (where.native.empty() || gone_.count(where.native) != 0) return Gone("unlink", path);
  bool on_board = Exists(target(), path);
  std::string written = where.place == Place::kMirrored ? where.mirror : "";
  // Only board files have copies, so at most one of mirror and copy applies here.
  if (auto copy = copies_.find(where.native); copy != copies_.end()) written = copy->second;
  bool in_preview = !written.empty() && Exists(target(), written);
  // If the file is missing both on the board and in the preview, the delete fails as the real one
  // would on a missing file.
  if (!on_board && !in_preview) return Gone("unlink", path);
  // A file another program holds is not deleted, by the run or its preview.
  if (Status s = AskAsTheRunWould(path, Access::kRead, Share::kDenyReadWrite); !s.ok()) return s;
  if (in_preview) {
    Status s = EnvWrapper::DeleteFile(written);
    if (!s.ok()) return s;
  }
  copies_.erase(where.native);
  // Only a file the board has is marked gone; a file that only the preview made simply disappears.
  if (on_board) gone_.insert(where.native);
  return Status::OK();
}

Status PreviewEnv::ReplaceFile(const std::string& source, const std::string& target_path) {
  return ReplaceFiles({{source, target_path}});
}

Status PreviewEnv::ReplaceFiles(const std::vector<FileReplacement>& replacements) {
  if (!active()) return EnvWrapper::ReplaceFiles(replacements);
  // All or none, as the real swap: every target is asked first, every source checked.
  std::vector<std::string> sources;
  for (const FileReplacement& r : replacements) {
    std::string from;
    if (!ForReading(r.source, &from)) return Gone("rename", r.source);
    std::unique_ptr<File> source;
    Status s = EnvWrapper::OpenFile(from, Access::kRead, Share::kDenyNone,
                                    Disposition::kOpenExisting, &source);
    if (s.ok()) s = source->CheckPrivate();
    if (s.ok()) s = AskAsTheRunWould(r.target, Access::kRead, Share::kDenyReadWrite);
    if (!s.ok()) return s;
    // A zero stamp skips the change check. The stamp is read through this layer, so a copy's stamp
    // counts, and a target that cannot be read passes.
    if (r.expected_stamp != 0) {
      FileAttributes now;
      if (GetAttributes(r.target, &now).ok() && now.change_stamp != r.expected_stamp) {
        return Status::Changed("Changed by another program meanwhile: " + r.target);
      }
    }
    sources.push_back(from);
  }
  // Nothing has been written yet; this second pass runs only after every check above has passed.
  for (size_t i = 0; i < replacements.size(); ++i) {
    const FileReplacement& r = replacements[i];
    std::string to;
    Status s = ForWriting(r.target, false, &to);
    if (!s.ok()) return s;
    // A source the preview wrote moves; one of the board's is copied. Either way the source
    // is gone afterwards, as the swap removes it, also where the board still has it.
    bool on_board = Exists(target(), r.source);
    // Mirror paths lie under own_, so copies and mirrored files are moved, and only a source still
    // read from the board is copied.
    s = Locate(sources[i]).place == Place::kOwn ? EnvWrapper::ReplaceFile(sources[i], to)
                                                : EnvWrapper::CopyFile(sources[i], to);
    if (!s.ok()) return s;
    // The native path comes from the board path of the source, not the routed one, so that it
    // matches gone_'s keys.
    if (on_board) gone_.insert(Locate(r.source).native);
  }
  return Status::OK();
}

Status PreviewEnv::CreateDirectory(const std::string& path) {
  if (!active()) return EnvWrapper::CreateDirectory(path);
  Where where = Locate(path);
  if (where.place == Place::kOwn) return EnvWrapper::CreateDirectory(path);
  if (where.place == Place::kMirrored) return EnvWrapper::CreateDirectory(where.mirror);
  // A new directory elsewhere on the board has no place in the preview.
  return Refusal("mkdir", path);
}

Status PreviewEnv::StartBatch(const std::string& batch_file, std::unique_ptr<RunningBatch>* batch) {
  std::string routed;
  // The batch file is read from whatever mirror or copy the preview wrote.
  if (!ForReading(batch_file, &routed)) return Gone("start", batch_file);
  return EnvWrapper::StartBatch(routed, batch);
}

Status PreviewEnv::AcquireInstanceLock(const std::string& home_directory,
                                       std::unique_ptr<InstanceLock>* lock) {
  // During a preview the board's instance lock is never taken.
  if (active()) return Refusal("lock", home_directory);
  return EnvWrapper::AcquireInstanceLock(home_directory, lock);
}

Status PreviewEnv::CreateUniqueTempFile(const std::string& directory, const std::string& prefix,
                                        std::string* path) {
  if (!active()) return EnvWrapper::CreateUniqueTempFile(directory, prefix, path);
  Where where = Locate(directory);
  if (where.place == Place::kOwn) return EnvWrapper::CreateUniqueTempFile(directory, prefix, path);
  if (where.place == Place::kMirrored) {
    return EnvWrapper::CreateUniqueTempFile(where.mirror, prefix, path);
  }
  return Refusal("create", directory);
}

Status BeginPreview(PreviewEnv& env, const SysPathsRecord& paths,
                    std::optional<PreviewDirectory>* work) {
  // The directory lives in `work`, so it is removed when `work` is reset or destroyed.
  work->emplace(env.TempDirectory());
  if ((*work)->path().empty()) {
    return Status::Error(0, "cannot make the preview's working directory in " +
                                env.TempDirectory() + ": " + (*work)->error());
  }
  // The trimmed TempPath becomes work0 and ScratchPath work1.
  Status begun = env.Begin((*work)->path(), {Trim(paths.TempPath), Trim(paths.ScratchPath)});
  if (!begun.ok()) return begun.Prefixed("cannot make the preview's working directory: ");
  return Status::OK();
}

}  // namespace marlwick
