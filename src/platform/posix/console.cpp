#include "platform/console.h"

namespace marlwick {

// A POSIX program always has its three descriptors, whatever they lead to.
ConsoleReach ReachConsole() { return ConsoleReach::kOwn; }

void LeaveBorrowedConsole(ConsoleReach) {}

}  // namespace marlwick
