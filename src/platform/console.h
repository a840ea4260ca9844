// The terminal the program was started from (on Windows: the console): whether a stream is
// one, its width for text folded to fit it (output to a pipe or a file is not folded at all:
// grep and copy-paste need whole lines), progress redrawn in place, and on Windows the console
// a windowed program borrows for its console commands. POSIX (console_posix.cc): isatty,
// TIOCGWINSZ and escape sequences. Windows (console_win32.cc): a console only, and its own
// calls, which every console has (escape sequences only some).
// Also Ctrl-C taken as the user's own key while a question can be asked, and a byte read
// past a stream's buffer. Nothing here fails in a way a caller could act on: a stream that
// is not a terminal is answered as one that is not (no columns, nothing erased), and a read
// that fails ends the input, as each function says.
// Thread rule: IsTerminal, TerminalColumns and ReadInputByte from any thread; EraseLastLines
// on the thread that writes to out; CtrlCCatcher on the thread that asks the user;
// AttachStartingConsole once, on the main thread, before any stream is used.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <memory>

namespace tovin {

// The columns of the terminal out writes to; 0 when out is not a terminal. A terminal that
// does not say its width counts as 80 columns.
size_t TerminalColumns(FILE* out);
// Whether stream is a terminal (on Windows: a console, not just any character device such
// as NUL). False for null and for streams without a descriptor (in memory).
bool IsTerminal(FILE* stream);
// Erases the last lines written to out and puts the cursor at the start of the first of them,
// so that progress is redrawn in place; for a caller that knows out is a terminal. POSIX: the
// escape sequences, written whatever out is. Windows: flushes out first, and does nothing
// when out is not a console.
void EraseLastLines(FILE* out, int lines);

// While one lives, Ctrl-C typed on the terminal sets *pressed instead of being a stop request
// (stop_signals.h) or ending the process: the console face takes it as its close box. POSIX: a
// SIGINT handler without SA_RESTART, so a read that waits returns at once; the handler before
// it comes back when it dies. Windows: a console control handler, which the system asks
// before those installed earlier (Ctrl-Break and the other events pass on to them). A null
// pressed catches nothing. *pressed must outlive the catcher; it is set from a signal handler
// or the system's console thread.
class CtrlCCatcher {
 public:
  explicit CtrlCCatcher(std::atomic<bool>* pressed);
  ~CtrlCCatcher();
  CtrlCCatcher(const CtrlCCatcher&) = delete;
  CtrlCCatcher& operator=(const CtrlCCatcher&) = delete;

 private:
  struct Before;  // what was in place before (the platform's file)
  std::unique_ptr<Before> before_;
};

// What ReadInputByte found.
enum class InputRead {
  kByte,   // c holds the next byte
  kAgain,  // a signal or a descriptor without blocking ended the read before a byte came:
           // wait for input (threads.h) and read again
  kEnd,    // the end of the input, or an error that ends it
};
// Reads one byte from the descriptor fd itself, past any stream's buffer: what a buffer held,
// the wait for input would not see, and what follows the byte stays for the next read.
InputRead ReadInputByte(int fd, char& c);

// Windows: the program is a windowed one (started from the desktop it opens no console), so
// its console commands borrow the console of the program that started it (cmd, a script,
// the console companion): AttachConsole, and the standard streams that have no handle
// opened on it. Streams redirected to a file or a pipe stay as they are. The window keeps
// the console too: Ctrl-C in it is a stop request, as SIGINT is on Linux. Started from the
// desktop there is no console to borrow, and nothing changes. POSIX: nothing.
void AttachStartingConsole();

}  // namespace tovin
