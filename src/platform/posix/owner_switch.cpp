#include "platform/posix/owner_switch.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/posix_errors.h"

namespace marlwick::posix {
namespace {

Status SwitchFailed(int error_number, uid_t uid, const std::string& display_path) {
  return Status::Error(error_number, "Cannot become user " + std::to_string(uid) +
                                         ", the owner of " + display_path + ": " +
                                         std::strerror(error_number));
}

// The owner's groups as a login gives them: those of the user database for a named user, the
// directory's group alone for a user the database does not know.
Status SetGroups(uid_t uid, gid_t directory_gid, gid_t* primary, const std::string& display) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  int error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
  if (error != 0 && error != ENOENT && error != ESRCH) return SwitchFailed(error, uid, display);
  if (found == nullptr) {
    *primary = directory_gid;
    if (setgroups(1, primary) != 0) return SwitchFailed(errno, uid, display);
    return Status::OK();
  }
  *primary = found->pw_gid;
  if (initgroups(found->pw_name, found->pw_gid) != 0) return SwitchFailed(errno, uid, display);
  return Status::OK();
}

}  // namespace

Status BecomeOwnerOf(const std::string& native_directory, const std::string& display_path) {
  if (geteuid() != 0) return Status::OK();
  struct stat st {};
  if (stat(native_directory.c_str(), &st) != 0)
    return ErrnoError(errno, "stat", display_path, native_directory);
  if (st.st_uid == 0) return Status::OK();
  gid_t gid = st.st_gid;
  Status s = SetGroups(st.st_uid, st.st_gid, &gid, display_path);
  if (!s.ok()) return s;
  // The group first, while the rights to change it are still there; real, effective and
  // saved ids alike, so that nothing can take the rights back.
  if (setresgid(gid, gid, gid) != 0 || setresuid(st.st_uid, st.st_uid, st.st_uid) != 0) {
    return SwitchFailed(errno, st.st_uid, display_path);
  }
  if (setuid(0) == 0 || geteuid() != st.st_uid || getegid() != gid) {
    return SwitchFailed(EPERM, st.st_uid, display_path);
  }
  return Status::OK();
}

}  // namespace marlwick::posix
