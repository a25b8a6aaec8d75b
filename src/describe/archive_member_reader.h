#pragma once

#include <cstddef>
#include <string>

#include "platform/env.h"

namespace marlwick {

// The most of a member that is read in-process: a description file's twelve lines lie far
// within it, and a member that claims gigabytes costs no more.
inline constexpr size_t kMaxInProcessMemberBytes = 64 * 1024;

enum class MemberReading {
  kRead,        // the member was read whole
  kReadInPart,  // the member is longer: its first kMaxInProcessMemberBytes were read
  kNotAMember,  // the archive holds no member of that name, at its top level or in a folder
  // The configured command must answer: an archive the library cannot read (unknown or
  // damaged, or a read that fails), an encrypted member, a member of that name in a folder
  // (archivers differ in whether they extract it), several members of that name, or a build
  // without the library.
  kUseCommand,
};

// How the configured archiver would pick the member, so that what is read in-process is what it
// would extract.
struct MemberMatching {
  // The archiver matches names without regard to case (unzip -C, 7z -ssc-); otherwise a
  // member whose name differs from the target in case only is the archiver's to judge.
  bool case_blind = false;
};

// Looks for the member named `target` at the top level of the archive open as `archive` ("/"
// and "\" both taken as folder separators) and reads it into `bytes`. Nothing is written
// anywhere and no member name ever becomes a path. Also the archiver's to judge: a zip member
// stored by another method than stored or deflated, and a name written with a leading "/" or
// "./".
MemberReading ReadArchiveMember(File& archive, const std::string& target,
                                const MemberMatching& matching, std::string* bytes);

// False in a build without the archive library, where every archive goes to its command.
bool ArchivesReadInProcess();

}  // namespace marlwick
