// Stop requests on POSIX: the signals themselves.
#include "platform/stop_signals.h"

#include <signal.h>

namespace tovin {

namespace {

static_assert(SIGHUP == kStopHangUp, "the hang-up's number is the one the log names");

void OnStop(int signal) { RecordStopSignal(signal); }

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

}  // namespace tovin
