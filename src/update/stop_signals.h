// Stop requests from outside the window: SIGTERM and SIGHUP (a closed terminal), and SIGINT
// when the program has no terminal to ask on. Each is a confirmed cancel: the folder in
// progress finishes and the later ones are listed as cancelled. The handler only sets a flag;
// the controller's event pump and the console's reads look at it. Process-wide. On Windows
// the console's events stand for them: a closed console for SIGHUP, logoff and shutdown for
// SIGTERM, Ctrl-C and Ctrl-Break for SIGINT.
#pragma once

namespace tovin {

// Installs the handlers (without SA_RESTART, so a waiting read returns). sigint_too: SIGINT
// is a stop request as well (no terminal). SIGPIPE is ignored.
void InstallStopSignals(bool sigint_too);
// The signal number of the first stop request, 0 when none came.
int StopSignal();
// Test hook: as if signal arrived (0 clears).
void SetStopSignalForTest(int signal);
// "SIGTERM", "SIGHUP", "SIGINT".
const char* StopSignalName(int signal);

// The number SIGHUP has on POSIX; Windows' C runtime has none, and a closed console is
// logged as one there.
constexpr int kStopHangUp = 1;
// For the platform's handler: keeps the first stop request, ignores later ones. Safe in a
// signal handler.
void RecordStopSignal(int signal);

}  // namespace tovin
