// Uninstall.exe, beside the programs: removes Kelvora Tovin and ends only when all is done,
// with the removal's exit code, so that whoever starts it ("Programs and Features", a
// deployment tool, a script running "Uninstall.exe /S") may wait for it. NSIS's own
// uninstaller copies itself to the temporary folder, starts the copy and ends at once.
//
// The removal is the NSIS program uninstall.nsi, carried here as a resource. It runs from a
// copy in a temporary folder of its own, given the installation's folder (/D=) and this
// program's words (/S), while this program waits: the copy can remove every file of the
// installation, and this program's own file, which Windows does not let a running program
// remove, it may move. So after a removal this program moves its file into the temporary
// folder and removes the installation's folder (when the user left nothing in it); the
// temporary folder goes once this program has ended, by a hidden cmd.exe, or else at the
// next restart of Windows.
//
// Exit codes: the removal's (0 removed, 1 cancelled, 32 a program of the installation is
// running and nothing was removed, 740 not an administrator), else Windows' code of what
// kept it from starting.
#include <windows.h>

#include <string>

namespace {

// The removal program in this file's resources (uninstall.rc).
constexpr int kRemovalResource = 1;

std::wstring Folder(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A name of its own in folder ("tovNNNN.tmp"), not yet taken by anything.
bool FreshName(const std::wstring& folder, std::wstring& name) {
  wchar_t made[MAX_PATH];
  if (!GetTempFileNameW(folder.c_str(), L"tov", 0, made)) return false;
  DeleteFileW(made);
  name = made;
  return true;
}

// A new folder of its own in the temporary folder.
bool MakeTemporaryFolder(std::wstring& folder) {
  wchar_t temp[MAX_PATH];
  return GetTempPathW(MAX_PATH, temp) && FreshName(temp, folder) &&
         CreateDirectoryW(folder.c_str(), nullptr);
}

bool WriteRemovalProgram(const std::wstring& path) {
  // RT_RCDATA (10), named wide.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kRemovalResource), MAKEINTRESOURCEW(10));
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = found ? SizeofResource(nullptr, found) : 0;
  if (!bytes || size == 0) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes, size, &written, nullptr) && written == size;
  return CloseHandle(file) && ok;
}

// The words this program was given, after its own name.
std::wstring Arguments() {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    for (++line; *line && *line != L'"'; ++line) {
    }
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

// Windows lets go of a program's file a moment after the program has ended: until then a
// removal is refused, or pending, and its folder is not yet empty. Tries for two seconds.
bool RemoveSoon(const std::wstring& file, const std::wstring& folder) {
  for (int i = 0; i < 20; ++i) {
    if ((file.empty() || DeleteFileW(file.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) &&
        (folder.empty() || RemoveDirectoryW(folder.c_str())))
      return true;
    Sleep(100);
  }
  return false;
}

// Runs command and returns its exit code, or Windows' code of why it did not start.
DWORD RunAndWait(std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return GetLastError();
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = ERROR_GEN_FAILURE;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  return code;
}

// Removes this program's moved file, and the folder it is in when one is given, once this
// program has ended: a hidden cmd.exe tries every second for two minutes; Windows removes
// them at the next restart should that fail too. Both names are this run's own, so nothing
// installed meanwhile is taken.
void RemoveWhenEnded(const std::wstring& file, const std::wstring& folder) {
  MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  if (!folder.empty()) MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  wchar_t system[MAX_PATH];
  if (!GetSystemDirectoryW(system, MAX_PATH)) return;
  const std::wstring gone = folder.empty() ? file : folder;
  std::wstring command = L"\"" + std::wstring(system) +
                         L"\\cmd.exe\" /c for /l %i in (1,1,120) do @(ping -n 2 127.0.0.1 >nul & "
                         L"del /f /q \"" +
                         file + L"\" 2>nul & " +
                         (folder.empty() ? L"" : L"rmdir \"" + folder + L"\" 2>nul & ") +
                         L"if not exist \"" + gone + L"\" exit)";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE,
                     CREATE_NO_WINDOW | DETACHED_PROCESS, nullptr, system, &startup, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return ERROR_BAD_PATHNAME;
  const std::wstring program(self, n), installation = Folder(program);
  std::wstring temporary;
  if (installation.empty() || !MakeTemporaryFolder(temporary)) return ERROR_CANNOT_MAKE;
  // Out of the installation's folder, so that it can go, and out of the temporary one too.
  SetCurrentDirectoryW(Folder(temporary).c_str());
  const std::wstring removal = temporary + L"\\Uninstall.exe";
  if (!WriteRemovalProgram(removal)) {
    RemoveDirectoryW(temporary.c_str());
    return ERROR_RESOURCE_DATA_NOT_FOUND;
  }
  // NSIS takes the folder from /D=, last and unquoted even with blanks.
  const std::wstring words = Arguments();
  const DWORD code = RunAndWait(L"\"" + removal + L"\" " + words + (words.empty() ? L"" : L" ") +
                                L"/D=" + installation);
  if (code != 0) {
    RemoveSoon(removal, temporary);
    return static_cast<int>(code);
  }
  RemoveSoon(removal, L"");
  // Removed: this file goes too, and the folder with it unless the user's files are in it. A
  // move stays on its drive: into the temporary folder, else beside the installation's.
  std::wstring moved = temporary + L"\\Uninstall.exe";
  if (MoveFileExW(program.c_str(), moved.c_str(), 0)) {
    RemoveDirectoryW(installation.c_str());
    RemoveWhenEnded(moved, temporary);
    return 0;
  }
  RemoveSoon(L"", temporary);
  if (FreshName(Folder(installation), moved) && MoveFileExW(program.c_str(), moved.c_str(), 0)) {
    RemoveDirectoryW(installation.c_str());
    RemoveWhenEnded(moved, L"");
  } else {
    // Left in place until the next restart, with its folder when that is empty then.
    MoveFileExW(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    MoveFileExW(installation.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  return 0;
}
