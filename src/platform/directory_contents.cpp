/*
 * Holds one directory's entries, read with FindFiles, and builds the name look-up only on the
 * first Find, so a listing that is only iterated never pays for it.
 */
#include "platform/directory_contents.h"

#include <utility>

namespace marlwick {

DirectoryContents::DirectoryContents(std::vector<DirEntry> entries)
    : entries_(std::move(entries)) {}

const DirEntry* DirectoryContents::Find(const std::string& name) const {
  if (!lookup_) lookup_.emplace(entries_);
  return lookup_->Find(entries_, name);
}

Status DirectoryContents::Read(Env& env, const std::string& directory, bool details,
                               DirectoryContents* contents) {
  *contents = DirectoryContents();
  SearchFilter everything;
  // Hidden, system and directory entries are admitted too, so the listing holds every entry.
  everything.hidden = everything.system = everything.directories = true;
  everything.details = details;
  std::vector<DirEntry> entries;
  // "\" is a separator on every platform this layer serves; doubled ones count as one.
  Status s = env.FindFiles(directory + "\\*.*", everything, &entries);
  if (!s.ok()) return s;
  *contents = DirectoryContents(std::move(entries));
  return Status::OK();
}

}  // namespace marlwick
