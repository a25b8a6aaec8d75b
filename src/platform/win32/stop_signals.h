#pragma once

namespace marlwick::win32 {

// Ctrl+C, Ctrl+Break and the closing of the console, a log-off or a shutdown set a flag instead
// of ending the process, reported as the POSIX signal numbers the exit status is built from:
// SIGINT for Ctrl+C, SIGBREAK for Ctrl+Break, SIGTERM for the rest.
void WatchStopSignals();
int ReceivedStopSignal();

// A stop request also posts a packet (key 0) to this completion port, so that a wait on it
// ends; null for none.
void WakeOnStopRequest(void* port);

// An event that the first stop request sets and nothing resets, for a wait on other handles
// that a stop must end too; null before WatchStopSignals.
void* StopRequestEvent();

}  // namespace marlwick::win32
