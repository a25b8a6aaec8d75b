#include "platform/posix/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace marlwick::posix {
namespace {

// A signal handler can reach nothing but a flag of this kind; the process has one, as it has
// one set of signal dispositions.
volatile std::sig_atomic_t g_stop_signal = 0;

volatile std::sig_atomic_t g_reload_requested = 0;

extern "C" void RememberStopSignal(int signal_number) {
  if (g_stop_signal == 0) g_stop_signal = signal_number;
}

extern "C" void RememberReloadRequest(int) { g_reload_requested = 1; }

}  // namespace

void WatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = RememberStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int ReceivedStopSignal() { return g_stop_signal; }

void TreatHangUpAsReload() {
  struct sigaction action {};
  action.sa_handler = RememberReloadRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGHUP, &action, nullptr);
}

bool TakeReloadRequest() {
  if (g_reload_requested == 0) return false;
  g_reload_requested = 0;
  return true;
}

bool SignalWaiting() { return g_stop_signal != 0 || g_reload_requested != 0; }

sigset_t StopAndReloadSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal_number);
  return set;
}

}  // namespace marlwick::posix
