// The console and stop request tests' platform part: a console of the test's own, Ctrl-C
// typed into it, and streams that are or are not a terminal (console_fixture_posix.cc,
// console_fixture_win32.cc), so that the cases of console_test.cc and stop_signals_test.cc
// run on both systems.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tovin {
namespace console_platform {

// Gives the test a console of its own where Ctrl-C can be typed (Windows: a new console,
// since GenerateConsoleCtrlEvent reaches only the processes of one); false when there is none.
bool OwnConsole();
// Ctrl-C typed on that console: SIGINT raised on POSIX; on Windows the system's event, which
// the handlers receive on a thread of the system's own, a moment later.
bool TypeCtrlC();
// Waits up to ms for done(), as a handler on another thread may take a moment.
bool Within(int ms, bool (*done)());

// A terminal to write to (a pseudo-terminal, or the console's screen buffer), and a
// character device that is none (/dev/null, NUL); null when the system refuses.
FILE* OpenTerminal();
FILE* OpenNullDevice();
// The last rows of the screen out writes to, up to the cursor's row, their trailing blanks
// cut; false where the screen cannot be read back (a pseudo-terminal keeps none).
bool ReadScreen(FILE* out, int rows, std::vector<std::string>& lines);

// A pipe's two descriptors; false when the system refuses.
bool MakePipe(int fds[2]);
void WriteFd(int fd, const std::string& bytes);
void CloseFd(int fd);

}  // namespace console_platform
}  // namespace tovin
