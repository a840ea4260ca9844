/*
 * Windows side of the console fixture: a console of the process's own, Ctrl-C sent to it, its
 * screen buffer opened and read back, NUL as a non-terminal, and C runtime pipes in binary mode.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console_fixture.h"

namespace tovin {
namespace console_platform {

bool OwnConsole() {
  // AllocConsole fails while the process still has a console, so the old one is left first.
  FreeConsole();
  return AllocConsole() != 0;
}

bool TypeCtrlC() { return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0; }

// Polls in 10 ms steps, then asks done() once more, so a wait under 10 ms still checks once.
bool Within(int ms, bool (*done)()) {
  for (int i = 0; i < ms / 10 && !done(); ++i) Sleep(10);
  return done();
}

// Read and write: GetConsoleMode answers only for a handle with read access.
FILE* OpenTerminal() { return std::fopen("CONOUT$", "r+"); }

FILE* OpenNullDevice() { return std::fopen("NUL", "w"); }

bool ReadScreen(FILE* out, int rows, std::vector<std::string>& lines) {
  std::fflush(out);
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
  CONSOLE_SCREEN_BUFFER_INFO info;
  // Rows end at the cursor's row; with the cursor at Y=2 and rows=3, rows 0 to 2 are read, and Y=1
  // refuses.
  if (!GetConsoleScreenBufferInfo(h, &info) || info.dwCursorPosition.Y + 1 < rows) return false;
  lines.clear();
  for (SHORT y = static_cast<SHORT>(info.dwCursorPosition.Y + 1 - rows);
       y <= info.dwCursorPosition.Y; ++y) {
    std::string row(static_cast<size_t>(info.dwSize.X), ' ');
    DWORD got = 0;
    if (!ReadConsoleOutputCharacterA(h, &row[0], info.dwSize.X, COORD{0, y}, &got)) return false;
    row.resize(got);
    while (!row.empty() && (row.back() == ' ' || row.back() == '\0')) row.pop_back();
    lines.push_back(row);
  }
  return true;
}

bool MakePipe(int fds[2]) { return _pipe(fds, 4096, _O_BINARY) == 0; }

void WriteFd(int fd, const std::string& bytes) {
  _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
}

void CloseFd(int fd) { _close(fd); }

}  // namespace console_platform
}  // namespace tovin
