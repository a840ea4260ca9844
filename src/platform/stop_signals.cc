// The stop request as the run sees it, whichever platform file turns the system's events
// into it.
#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

namespace tovin {

namespace {

std::atomic<int> g_stop{0};

}  // namespace

void RecordStopSignal(int signal) {
  int none = 0;
  g_stop.compare_exchange_strong(none, signal);
}

int StopSignal() { return g_stop.load(); }

void SetStopSignalForTest(int signal) { g_stop = signal; }

const char* StopSignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case kStopHangUp:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    default:
      return "signal";
  }
}

}  // namespace tovin
