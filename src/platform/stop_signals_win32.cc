// Stop requests on Windows come from the console: Ctrl-C and Ctrl-Break, a closed console
// window, a logoff or shutdown. They are told apart by the POSIX names the log already uses,
// so that the run reads the same on both systems.
#include "platform/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace tovin {

namespace {

std::atomic<bool> g_ctrl_c_too{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // Without sigint_too the console face handles Ctrl-C itself (its own handler is asked
      // first); one that reaches here ends the process as it always did.
      if (!g_ctrl_c_too) return FALSE;
      signal = SIGINT;
      break;
    case CTRL_CLOSE_EVENT:
      signal = kStopHangUp;
      break;
    default:
      signal = SIGTERM;
      break;
  }
  RecordStopSignal(signal);
  // The system ends the process when a close, logoff or shutdown handler returns: the run
  // gets the few seconds it grants to finish the folder in progress.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void InstallStopSignals(bool sigint_too) {
  g_ctrl_c_too = sigint_too;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace tovin
