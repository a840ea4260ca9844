// TovinUpd.com, the update program's console companion on Windows. TovinUpd.exe is a
// windowed program, and cmd does not wait for one: its console commands would write over the
// next prompt and race cmd for the keys. cmd and scripts find TovinUpd.com first (PATHEXT
// lists .COM before .EXE) and wait for it, a console program; it starts TovinUpd.exe beside
// it with the same command line and its own standard handles, waits, and ends with its exit
// code. TovinUpd.exe attaches to this console (AttachStartingConsole) and answers Ctrl-C.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The rest of the command line after the program's own name, as CommandLineToArgvW reads it:
// a quoted name ends at the next quote, an unquoted one at a blank.
const wchar_t* AfterProgramName(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  return line;
}

// Ctrl-C and Ctrl-Break are TovinUpd.exe's to answer (it shares this console); this program
// only waits for it. A handler rather than ignoring them, as ignoring would be inherited.
BOOL WINAPI LeaveToTheProgram(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// A standard handle the child can inherit (the console's own are not always inheritable).
HANDLE Inheritable(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (!h || h == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

std::string SystemText(DWORD code) {
  char text[512] = "";
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, text, sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "error " + std::to_string(code) : s;
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring program(self, n);
  const size_t dot = program.find_last_of(L".\\");
  if (n == 0 || n >= MAX_PATH || dot == std::wstring::npos || program[dot] != L'.') {
    std::fprintf(stderr, "TovinUpd: cannot find the folder of this program\n");
    return 1;
  }
  program = program.substr(0, dot) + L".exe";

  std::wstring line = L"\"" + program + L"\"" + AfterProgramName(GetCommandLineW());
  SetConsoleCtrlHandler(LeaveToTheProgram, TRUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(STD_INPUT_HANDLE);
  startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = Inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started)) {
    const DWORD error = GetLastError();
    char name[MAX_PATH * 2] = "";
    WideCharToMultiByte(CP_ACP, 0, program.c_str(), -1, name, sizeof name, nullptr, nullptr);
    std::fprintf(stderr, "TovinUpd: cannot start %s: %s\n", name, SystemText(error).c_str());
    return 1;
  }
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  return static_cast<int>(code);
}
