#include "platform/posix/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace marlwick::posix {
namespace {

// A signal handler can reach nothing but a flag of this kind; the process has one, as it has
// one set of signal dispositions.
volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void RememberStopSignal(int signal_number) {
  if (g_stop_signal == 0) g_stop_signal = signal_number;
}

}  // namespace

void WatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = RememberStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int ReceivedStopSignal() { return g_stop_signal; }

}  // namespace marlwick::posix
