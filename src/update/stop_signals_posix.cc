#include "update/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace tovin {

namespace {

std::atomic<int> g_stop{0};

void OnStop(int signal) {
  int none = 0;
  g_stop.compare_exchange_strong(none, signal);
}

}  // namespace

void InstallStopSignals(bool sigint_too) {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  if (sigint_too) sigaction(SIGINT, &sa, nullptr);
  // A reader that went away (a pipe into "head", a closed pager) must not kill the run in
  // the middle of a table: writes then fail and the run goes on.
  signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return g_stop.load(); }

void SetStopSignalForTest(int signal) { g_stop = signal; }

const char* StopSignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    default:
      return "signal";
  }
}

}  // namespace tovin
