#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace marlwick::win32 {

// True when process `process` runs as this process's user, or with the Administrators group
// enabled in its token (an elevated administrator, the system account): the peers a watcher
// and a starting copy believe. `who` names the process's user (DOMAIN\name), or says why it
// could not be told. A process this one may not query is not believed.
bool SameUserOrAdministrator(DWORD process, std::string* who);

// A security descriptor that lets only this process's user, the Administrators group and the
// system account in, with every right: the same people SameUserOrAdministrator believes. Freed
// with LocalFree; null when the system cannot make it.
PSECURITY_DESCRIPTOR OwnUserAndAdministratorsOnly();

}  // namespace marlwick::win32
