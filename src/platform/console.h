// The terminal the program was started from (on Windows: the console): whether a stream is
// one, its width for text folded to fit it (output to a pipe or a file is not folded at all:
// grep and copy-paste need whole lines), progress redrawn in place, and on Windows the console
// a windowed program borrows for its console commands. POSIX (console_posix.cc): isatty,
// TIOCGWINSZ and escape sequences. Windows (console_win32.cc): a console only, and its own
// calls, which every console has (escape sequences only some).
// Nothing here fails in a way a caller could act on: a stream that is not a terminal is
// answered as one that is not (no columns, nothing erased), as each function says.
// Thread rule: IsTerminal and TerminalColumns from any thread; EraseLastLines on the thread
// that writes to out; AttachStartingConsole once, on the main thread, before any stream is used.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tovin {

// The columns of the terminal out writes to; 0 when out is not a terminal. A terminal that
// does not say its width counts as 80 columns.
size_t TerminalColumns(FILE* out);
// Whether stream is a terminal (on Windows: a console, not just any character device such
// as NUL). False for null and for streams without a descriptor (in memory).
bool IsTerminal(FILE* stream);
// On a terminal, erases the last lines written to out and puts the cursor at the start of
// the first of them, so that progress is redrawn in place. Windows: flushes out first, and
// does nothing when out is not a console.
void EraseLastLines(FILE* out, int lines);

// Windows: the program is a windowed one (started from the desktop it opens no console), so
// its console commands borrow the console of the program that started it (cmd, a script,
// the console companion): AttachConsole, and the standard streams that have no handle
// opened on it. Streams redirected to a file or a pipe stay as they are. The window keeps
// the console too: Ctrl-C in it is a stop request, as SIGINT is on Linux. Started from the
// desktop there is no console to borrow, and nothing changes. POSIX: nothing.
void AttachStartingConsole();

}  // namespace tovin
