#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace marlwick::win32 {

// True when process `process` runs as this process's user, or with the Administrators group
// enabled in its token (an elevated administrator, the system account): the peers a watcher
// and a starting copy believe. `who` names the process's user (DOMAIN\name), or says why it
// could not be told. A process this one may not query is not believed.
bool SameUserOrAdministrator(DWORD process, std::string* who);

}  // namespace marlwick::win32
