// Stop requests from outside the program: the system or whoever started it asks a run to end.
// Each is a confirmed cancel: the folder in progress finishes and the later ones are listed as
// cancelled. POSIX (stop_signals_posix.cc): SIGTERM, SIGHUP (a closed terminal), and SIGINT
// when nobody can be asked on a terminal. Windows (stop_signals_win32.cc): the console's
// events under the same names, so that the log reads alike: a closed console for SIGHUP,
// logoff and shutdown for SIGTERM, Ctrl-C and Ctrl-Break for SIGINT.
// The handler only records the request; the controller's pump, the windowed faces and the
// console's reads look at it, and WaitForInput (threads.h) ends its wait for it.
// Thread rule: one record for the process; every function may be called from any thread,
// RecordStopSignal also from a signal handler or the system's console thread.
#pragma once

namespace tovin {

// Installs the handlers, once per process, before the run starts. sigint_too: SIGINT (on
// Windows Ctrl-C and Ctrl-Break) is a stop request as well, because nobody can be asked on a
// terminal; without it Ctrl-C is left to the console face (CtrlCCatcher, console.h), and
// ends the process where no face takes it. POSIX: without SA_RESTART, so a waiting read
// returns; SIGPIPE is ignored, so that a reader that went away fails writes instead of ending
// the run. Windows: on a close, logoff or shutdown the handler holds the process for the
// seconds the system grants, so the folder in progress can finish. Nothing to report on
// failure: a handler the system refuses leaves its default (the process ends), as without
// this call.
void InstallStopSignals(bool sigint_too);
// The signal number of the first stop request, 0 when none came.
int StopSignal();
// Test hook: as if signal arrived (0 clears).
void SetStopSignalForTest(int signal);
// "SIGTERM", "SIGHUP", "SIGINT"; "signal" for any other number.
const char* StopSignalName(int signal);

// The number SIGHUP has on POSIX; Windows' C runtime has none, and a closed console is
// logged as one there.
constexpr int kStopHangUp = 1;
// For the platform's handler and the windowed faces' own stop requests (the end of the
// Windows session): keeps the first stop request, ignores later ones. Safe in a signal
// handler.
void RecordStopSignal(int signal);

}  // namespace tovin
