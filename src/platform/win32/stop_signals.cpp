#include "platform/win32/stop_signals.h"

#include <atomic>
#include <csignal>

#include "platform/win32/windows_api.h"

namespace marlwick::win32 {
namespace {

// The system calls the handler on a thread of its own; the process has one set of handlers,
// as it has one set of signal dispositions.
std::atomic<int> g_stop_signal{0};
std::atomic<HANDLE> g_wake_port{nullptr};
std::atomic<HANDLE> g_stop_event{nullptr};

// After a close, log-off or shutdown event Windows ends the process as soon as the handler
// returns (at the latest after five seconds); the handler waits this long so that the run can
// finish the file it works on.
constexpr DWORD kClosingGraceMs = 4000;

BOOL WINAPI RememberStopRequest(DWORD event) {
  int number = SIGTERM;
  if (event == CTRL_C_EVENT) number = SIGINT;
  if (event == CTRL_BREAK_EVENT) number = SIGBREAK;
  int none = 0;
  g_stop_signal.compare_exchange_strong(none, number);
  if (HANDLE port = g_wake_port.load()) PostQueuedCompletionStatus(port, 0, 0, nullptr);
  if (HANDLE stopped = g_stop_event.load()) SetEvent(stopped);
  if (number == SIGTERM) Sleep(kClosingGraceMs);
  return TRUE;
}

}  // namespace

void WatchStopSignals() {
  if (g_stop_event.load() == nullptr)
    g_stop_event.store(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  SetConsoleCtrlHandler(RememberStopRequest, TRUE);
}

int ReceivedStopSignal() { return g_stop_signal.load(); }

void WakeOnStopRequest(void* port) { g_wake_port.store(static_cast<HANDLE>(port)); }

void* StopRequestEvent() { return g_stop_event.load(); }

}  // namespace marlwick::win32
