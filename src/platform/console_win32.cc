// The console on Windows: a console handle only, the console's own calls, and a console
// control handler for Ctrl-C.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/console.h"

namespace tovin {

namespace {

bool Usable(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

HANDLE HandleOf(FILE* stream) {
  const int fd = stream ? _fileno(stream) : -1;
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The flag of the catcher that lives now; read on the system's console thread.
std::atomic<std::atomic<bool>*> g_pressed{nullptr};

// The system asks the handlers newest first: this one takes Ctrl-C before the stop
// requests' handler sees it.
BOOL WINAPI OnCtrlC(DWORD event) {
  std::atomic<bool>* pressed = g_pressed.load();
  if (event != CTRL_C_EVENT || !pressed) return FALSE;
  *pressed = true;
  return TRUE;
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

void EraseLastLines(FILE* out, int lines) {
  std::fflush(out);
  const HANDLE h = HandleOf(out);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(h, &info)) return;
  const COORD start = {0, static_cast<SHORT>(std::max(0, info.dwCursorPosition.Y - lines))};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * (info.dwSize.Y - start.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterA(h, ' ', cells, start, &done);
  FillConsoleOutputAttribute(h, info.wAttributes, cells, start, &done);
  SetConsoleCursorPosition(h, start);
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

void AttachStartingConsole() {
  const bool in = Usable(STD_INPUT_HANDLE), out = Usable(STD_OUTPUT_HANDLE),
             err = Usable(STD_ERROR_HANDLE);
  // Attached even when every stream has a handle: the companion passes the console's own,
  // and only a program attached to the console gets its Ctrl-C and may read from it.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // the desktop: no console to borrow
  if (!in) std::freopen("CONIN$", "r", stdin);
  if (!out) std::freopen("CONOUT$", "w", stdout);
  if (!err) std::freopen("CONOUT$", "w", stderr);
}

struct CtrlCCatcher::Before {
  std::atomic<bool>* pressed = nullptr;
};

CtrlCCatcher::CtrlCCatcher(std::atomic<bool>* pressed) {
  if (!pressed) return;
  before_ = std::make_unique<Before>();
  before_->pressed = g_pressed.exchange(pressed);
  SetConsoleCtrlHandler(OnCtrlC, TRUE);
}

CtrlCCatcher::~CtrlCCatcher() {
  if (!before_) return;
  SetConsoleCtrlHandler(OnCtrlC, FALSE);
  g_pressed = before_->pressed;
}

InputRead ReadInputByte(int fd, char& c) {
  const int r = ::_read(fd, &c, 1);
  if (r < 0 && (errno == EINTR || errno == EAGAIN)) return InputRead::kAgain;
  return r == 1 ? InputRead::kByte : InputRead::kEnd;
}

}  // namespace tovin
