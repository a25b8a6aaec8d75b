/*
 * Wraps the Env layer's attribute, search, open, replace and delete calls in helpers that trim
 * their paths and turn failures into plain results. A literal path is checked with a single
 * attribute lookup, while a path with wildcards, or a call with force_search, goes through a
 * directory search instead. The delete, move and lock-probe helpers all start with FileExists, so
 * a missing source is settled before anything is changed. WriteDurably builds on
 * CreatePrivateFile, which is where a work file is created and made private.
 */
#include "common/file_helpers.h"

#include <memory>
#include <utility>

#include "common/text.h"
#include "platform/path_rules.h"
#include "platform/text_encoding.h"

namespace marlwick {
namespace {

// The directory part of a path as written, separator included ("" when there is none).
std::string DirectoryPart(const std::string& path) {
  // Cutting at cut + 1 keeps the separator, so a name found by a search can be appended directly:
  // "C:\DL\*.TMP" gives "C:\DL\".
  size_t cut = LastSeparator(path);
  return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

// A failed search counts as no match, so a search error and an empty result both give false.
bool AnyMatch(Env& env, const std::string& pattern, const SearchFilter& filter) {
  std::vector<DirEntry> entries;
  return env.FindFiles(pattern, filter, &entries).ok() && !entries.empty();
}

}  // namespace

bool FileExists(Env& env, const std::string& path, bool force_search) {
  std::string p = Trim(path);
  if (p.empty()) return false;
  // One attribute lookup sees hidden, system and read-only files alike; only a pattern or
  // force_search uses FindFiles.
  if (!HasWildcards(p) && !force_search) {
    FileAttributes attributes;
    return env.GetAttributes(p, &attributes).ok() && !attributes.directory;
  }
  return AnyMatch(env, p, SearchFilter{});
}

// This follows the same split as FileExists, but the search sets filter.directories, which admits
// ordinary files too, so a pattern that matches only files also gives true.
bool DirExists(Env& env, const std::string& path, bool force_search) {
  std::string p = Trim(path);
  if (p.empty()) return false;
  if (!HasWildcards(p) && !force_search) {
    FileAttributes attributes;
    return env.GetAttributes(p, &attributes).ok() && attributes.directory;
  }
  SearchFilter filter;
  filter.directories = true;
  return AnyMatch(env, p, filter);
}

DirectoryState GetDirectoryState(Env& env, const std::string& path, std::string* error) {
  std::string p = Trim(path);
  if (p.empty()) return DirectoryState::kAbsent;
  FileAttributes attributes;
  Status s = env.GetAttributes(p, &attributes);
  // A path that exists as a file counts as absent, the same as one that does not exist.
  if (s.ok()) return attributes.directory ? DirectoryState::kPresent : DirectoryState::kAbsent;
  if (s.not_found()) return DirectoryState::kAbsent;
  // Any failure other than not-found counts as unreachable, and the message is copied only when
  // error was given.
  if (error != nullptr) *error = s.message();
  return DirectoryState::kUnreachable;
}

Status CreatePrivateFile(Env& env, const std::string& path, std::unique_ptr<File>* file) {
  std::unique_ptr<File> made;
  Status s =
      env.OpenFile(Trim(path), Access::kWrite, Share::kDenyNone, Disposition::kCreateAlways, &made);
  // MakePrivate runs only after a successful open; if either step fails, no handle is handed out.
  if (s.ok()) s = made->MakePrivate();
  if (!s.ok()) return s;
  // When the caller does not take the handle, the status of Close becomes the result, so a failed
  // close is still reported.
  if (file == nullptr) return made->Close();
  *file = std::move(made);
  return s;
}

Status WriteDurably(Env& env, const std::string& path, std::string_view content) {
  std::unique_ptr<File> file;
  Status s = CreatePrivateFile(env, path, &file);
  // Each step runs only after the steps before it succeeded, and the first failing status is the
  // one returned.
  if (s.ok()) s = file->WriteAt(0, content);
  if (s.ok()) s = file->Sync();
  if (s.ok()) s = file->Close();
  // The cleanup's own result is ignored, so the caller sees why the write failed, not why the
  // removal failed.
  if (!s.ok()) DeleteFileIfExists(env, path);
  return s;
}

bool CreateEmptyFile(Env& env, const std::string& path, bool overwrite) {
  return CreateEmptyFileStatus(env, path, overwrite).ok();
}

Status CreateEmptyFileStatus(Env& env, const std::string& path, bool overwrite) {
  std::string p = Trim(path);
  std::unique_ptr<File> file;
  // Left alone, one open decides: a file another program makes meanwhile is never emptied.
  // Emptying is exclusive, so that a file another program has open is never emptied under it.
  Status s = overwrite ? env.OpenFile(p, Access::kWrite, Share::kDenyReadWrite,
                                      Disposition::kCreateAlways, &file)
                       : env.OpenFile(p, Access::kWrite, Share::kDenyNone, Disposition::kOpenAlways,
                                      &file);
  // Only the open decides the outcome; the handle is closed at once and its close status is
  // returned.
  return s.ok() ? file->Close() : s;
}

Status DeleteIfPresent(Env& env, const std::string& path) {
  std::string p = Trim(path);
  // A not-found from the delete itself, when the file vanished after the check, also counts as OK.
  if (!FileExists(env, p)) return Status::OK();
  Status s = env.DeleteFile(p);
  return s.not_found() ? Status::OK() : s;
}

bool DeleteFileIfExists(Env& env, const std::string& path) {
  std::string p = Trim(path);
  if (!FileExists(env, p)) return true;
  if (!HasWildcards(p)) return DeleteIfPresent(env, p).ok();
  std::vector<DirEntry> entries;
  if (!env.FindFiles(p, SearchFilter{}, &entries).ok()) return false;
  // Each match's name is joined to the pattern's directory part: "C:\DL\*.TMP" matching "A.TMP"
  // deletes "C:\DL\A.TMP". The first failing delete stops the loop and leaves the later matches in
  // place.
  std::string directory = DirectoryPart(p);
  for (const DirEntry& entry : entries) {
    if (!env.DeleteFile(directory + entry.name).ok()) return false;
  }
  return true;
}

bool MoveFile(Env& env, const std::string& source, const std::string& target) {
  std::string from = Trim(source);
  if (!FileExists(env, from)) return false;
  return env.ReplaceFile(from, Trim(target)).ok();
}

std::string ReadFileText(Env& env, const std::string& path) {
  std::string p = Trim(path);
  FileAttributes attributes;
  // The size taken here, before the exclusive open, is the amount of text read; a directory or a
  // failed lookup gives "".
  if (p.empty() || !env.GetAttributes(p, &attributes).ok() || attributes.directory) return "";
  std::unique_ptr<File> file;
  if (!env.OpenFile(p, Access::kRead, Share::kDenyReadWrite, Disposition::kOpenExisting, &file)
           .ok()) {
    return "";
  }
  std::string text;
  // Any read failure gives "" rather than part of the text.
  if (!file->ReadAt(0, attributes.size, &text).ok()) return "";
  return text;
}

std::string GetFileNameFromPath(const std::string& path) {
  std::string p = Trim(path);
  size_t cut = LastSeparator(p);
  if (cut == std::string::npos) return p;
  return Trim(p.substr(cut + 1));
}

std::string GetLongPath(Env& env, const std::string& path) {
  std::string long_path;
  // Every Env failure becomes "", so a caller cannot tell a missing component from any other
  // error.
  if (!env.GetLongPath(Trim(path), &long_path).ok()) return "";
  return long_path;
}

std::string GetShortPath(Env& env, const std::string& path) {
  std::string short_path;
  if (!env.GetShortPath(Trim(path), &short_path).ok()) return "";
  return short_path;
}

bool IsFileLocked(Env& env, const std::string& path, const std::string& mode) {
  // Any status other than OK counts as locked, including failures that are not sharing violations.
  return !ProbeFileLock(env, path, mode).ok();
}

Status ProbeFileLock(Env& env, const std::string& path, const std::string& mode) {
  std::string how = UpperCase(Trim(mode));
  std::string p = Trim(path);
  if (!FileExists(env, p)) return Status::OK();
  // Any mode other than "READ" or "WRITE" after trimming and upper-casing (such as "" or "read
  // write") asks for read-write access that denies both.
  Access access = Access::kReadWrite;
  Share share = Share::kDenyReadWrite;
  if (how == "READ") {
    access = Access::kRead;
    share = Share::kDenyRead;
  } else if (how == "WRITE") {
    access = Access::kWrite;
    share = Share::kDenyWrite;
  }
  std::unique_ptr<File> file;
  Status s = env.OpenFile(p, access, share, Disposition::kOpenExisting, &file);
  // Gone since it was found: nothing holds it.
  if (s.not_found()) return Status::OK();
  if (!s.ok()) return s;
  // The probe's handle is closed at once, and the status of that close is the result.
  return file->Close();
}

}  // namespace marlwick
