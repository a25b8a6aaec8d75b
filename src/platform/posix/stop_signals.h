#pragma once

#include <signal.h>

namespace marlwick::posix {

// SIGINT, SIGTERM and SIGHUP set a flag instead of ending the process; the first one received
// is kept. Blocking calls are interrupted (no SA_RESTART), so a wait for input notices it.
void WatchStopSignals();
// The first stop signal received since WatchStopSignals, 0 for none.
int ReceivedStopSignal();

// From now on SIGHUP asks for a reload instead of a stop.
void TreatHangUpAsReload();
// True, once, after each SIGHUP since TreatHangUpAsReload.
bool TakeReloadRequest();
// True while a stop or a reload is asked and not yet taken: a wait must not begin.
bool SignalWaiting();
// The signals that stop or reload, for a wait that blocks them until it sleeps.
sigset_t StopAndReloadSignals();

}  // namespace marlwick::posix
