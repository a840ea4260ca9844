/*
 * Asks a POSIX terminal for its column count through the TIOCGWINSZ ioctl.
 */
#include "update/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tovin {

size_t TerminalColumns(FILE* out) {
  const int fd = fileno(out);
  if (fd < 0 || !isatty(fd)) return 0;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  // A failed ioctl or a zero width counts as 80 columns.
  return 80;
}

}  // namespace tovin
