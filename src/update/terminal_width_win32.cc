#include <io.h>
#include <windows.h>

#include "update/terminal_width.h"

namespace tovin {

namespace {

HANDLE HandleOf(FILE* stream) {
  const int fd = stream ? _fileno(stream) : -1;
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

bool IsTerminal(FILE* stream) {
  // The C runtime's isatty is true for any character device, NUL among them: only a
  // console answers GetConsoleMode.
  const HANDLE h = HandleOf(stream);
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR &&
         GetConsoleMode(h, &mode) != 0;
}

size_t TerminalColumns(FILE* out) {
  if (!IsTerminal(out)) return 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(HandleOf(out), &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return static_cast<size_t>(columns);
  }
  return 80;
}

}  // namespace tovin
