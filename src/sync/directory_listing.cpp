#include "sync/directory_listing.h"

#include "common/trap.h"

namespace marlwick {

void DirectoryListing::SetPath(const std::string& directory) {
  path_ = directory;
  read_ = Read::kNot;
  contents_ = DirectoryContents();
}

const DirectoryContents& DirectoryListing::Contents(bool details) {
  Read wanted = details ? Read::kDetails : Read::kKinds;
  if (read_ < wanted) {
    // A directory that cannot be read is not an empty one: its database must keep its
    // records and gain nothing from it.
    ThrowIfFailed(DirectoryContents::Read(env_, path_, details, &contents_));
    read_ = wanted;
  }
  return contents_;
}

bool DirectoryListing::IsListedFile(const DirEntry& entry) {
  const FileAttributes& a = entry.attributes;
  return !a.directory && !a.hidden && !a.system;
}

}  // namespace marlwick
