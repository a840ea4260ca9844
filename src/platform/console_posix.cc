// The terminal on POSIX: isatty, the window size the terminal reports, escape sequences.
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tovin {

bool IsTerminal(FILE* stream) {
  const int fd = stream ? fileno(stream) : -1;
  return fd >= 0 && isatty(fd);
}

void EraseLastLines(FILE* out, int lines) { std::fprintf(out, "\033[%dA\r\033[J", lines); }

size_t TerminalColumns(FILE* out) {
  if (!IsTerminal(out)) return 0;
  const int fd = fileno(out);
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

void AttachStartingConsole() {}

}  // namespace tovin
