#pragma once

namespace marlwick::win32 {

// Ctrl+C, Ctrl+Break and the closing of the console, a log-off or a shutdown set a flag instead
// of ending the process, reported as the POSIX signal numbers the exit status is built from:
// SIGINT for Ctrl+C, SIGBREAK for Ctrl+Break, SIGTERM for the rest.
void WatchStopSignals();
int ReceivedStopSignal();

}  // namespace marlwick::win32
