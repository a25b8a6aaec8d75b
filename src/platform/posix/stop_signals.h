#pragma once

namespace marlwick::posix {

// SIGINT, SIGTERM and SIGHUP set a flag instead of ending the process; the first one received
// is kept. Blocking calls are interrupted (no SA_RESTART), so a wait for input notices it.
void WatchStopSignals();
// The first stop signal received since WatchStopSignals, 0 for none.
int ReceivedStopSignal();

}  // namespace marlwick::posix
