#pragma once

#include <cstddef>
#include <string>

#include "platform/env.h"

namespace marlwick {

// The most of a member that is read in-process: a description file's twelve lines lie far
// within it, and a member that claims gigabytes costs no more.
inline constexpr size_t kMaxInProcessMemberBytes = 64 * 1024;

enum class MemberReading {
  kRead,        // the member was read (to at most kMaxInProcessMemberBytes)
  kNotAMember,  // the archive holds no member of that name, at its top level or in a folder
  // The configured command must answer: an archive the library cannot read (unknown or
  // damaged, or a read that fails), an encrypted member, a member of that name in a folder
  // (archivers differ in whether they extract it), several members of that name, or a build
  // without the library.
  kUseCommand,
};

// Looks for the member named `target` at the top level of the archive open as `archive` (its
// name equal without regard to ASCII case, "/" and "\" both taken as folder separators) and
// reads it into `bytes`. Nothing is written anywhere and no member name ever becomes a path.
MemberReading ReadArchiveMember(File& archive, const std::string& target, std::string* bytes);

// False in a build without the archive library, where every archive goes to its command.
bool ArchivesReadInProcess();

}  // namespace marlwick
