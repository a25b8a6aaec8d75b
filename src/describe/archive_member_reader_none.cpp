#include "describe/archive_member_reader.h"

namespace marlwick {

// Built without the archive library (the Windows build): the ARCS.CFG commands do it all.
MemberReading ReadArchiveMember(File&, const std::string&, const MemberMatching&, std::string*) {
  return MemberReading::kUseCommand;
}

bool ArchivesReadInProcess() { return false; }

}  // namespace marlwick
