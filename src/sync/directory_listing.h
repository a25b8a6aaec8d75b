#pragma once

#include <string>
#include <vector>

#include "platform/directory_contents.h"
#include "platform/env.h"

namespace marlwick {

// The directory the scans work in. It is read when first asked for after a change of
// directory (a scan that only switches directories costs no reading), once with the details
// a caller needs, and answers both the list of the directory's files and the look-up of the
// names that records give.
class DirectoryListing {
 public:
  explicit DirectoryListing(Env& env) : env_(env) {}

  void SetPath(const std::string& directory);
  const std::string& Path() const { return path_; }

  // Every entry of the directory, in byte order of names; with `details`, sizes and dates
  // too. Throws ProcedureFailure when the directory cannot be read.
  const DirectoryContents& Contents(bool details);

  // The files the listing shows (see IsListedFile), sorted by name without regard to case as
  // a file list on the board's own platform sorts them; names that differ only in case
  // follow their bytes. New files are added, numbered and logged in this order.
  const std::vector<const DirEntry*>& Files();

  // An entry the listing shows: an ordinary file, not hidden, not system (so never a name
  // the board cannot address), not a directory.
  static bool IsListedFile(const DirEntry& entry);

 private:
  enum class Read { kNot, kKinds, kDetails };

  Env& env_;
  std::string path_;
  Read read_ = Read::kNot;
  DirectoryContents contents_;
  bool files_sorted_ = false;
  std::vector<const DirEntry*> files_;
};

}  // namespace marlwick
