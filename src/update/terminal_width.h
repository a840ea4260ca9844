// The terminal the program was started from: its width, for text that is folded to fit it
// (output to a pipe or a file is not folded at all: grep and copy-paste need whole lines),
// and on Windows the console a windowed program borrows for its console commands.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tovin {

// The columns of the terminal out writes to; 0 when out is not a terminal. A terminal that
// does not say its width counts as 80 columns.
size_t TerminalColumns(FILE* out);
// Whether stream is a terminal (on Windows: a console, not just any character device).
bool IsTerminal(FILE* stream);
// On a terminal, erases the last lines written to out and puts the cursor at the start of
// the first of them, so that progress is redrawn in place. Windows: through the console's
// own calls, which every console has (escape sequences only some).
void EraseLastLines(FILE* out, int lines);

// Windows: the program is a windowed one (started from the desktop it opens no console), so
// its console commands borrow the console of the program that started it (cmd, a script,
// the console companion): AttachConsole, and the standard streams that have no handle
// opened on it. Streams redirected to a file or a pipe stay as they are. The window keeps
// the console too: Ctrl-C in it is a stop request, as SIGINT is on Linux. POSIX: nothing.
void AttachStartingConsole();

}  // namespace tovin
