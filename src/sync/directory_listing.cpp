#include "sync/directory_listing.h"

namespace marlwick {

void DirectoryListing::SetPath(const std::string& directory) {
  path_ = directory;
  read_ = Read::kNot;
  contents_ = DirectoryContents();
}

const DirectoryContents& DirectoryListing::Contents(bool details) {
  Read wanted = details ? Read::kDetails : Read::kKinds;
  if (read_ < wanted) {
    // An unreadable directory lists nothing, as an empty one would.
    DirectoryContents::Read(env_, path_, details, &contents_);
    read_ = wanted;
  }
  return contents_;
}

bool DirectoryListing::IsListedFile(const DirEntry& entry) {
  const FileAttributes& a = entry.attributes;
  return !a.directory && !a.hidden && !a.system;
}

}  // namespace marlwick
