// A fresh folder of the real file system for one test, and its removal with everything in
// it (read-only entries too), on Windows and POSIX alike: the tests' only use of the
// system's own calls for folders, so that the tests themselves stay portable.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>

#include <cstdlib>
#endif

namespace tovin {

#ifdef _WIN32

// A new folder in the system's temporary folder, named prefix plus a unique part; its path
// in native form ("C:\...\Temp\prefix1f2c-3"). Empty when none could be made.
inline std::string MakeTempDir(const std::string& prefix) {
  char temp[MAX_PATH + 1];
  const DWORD n = ::GetTempPathA(sizeof temp, temp);
  if (n == 0 || n > MAX_PATH) return std::string();
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string dir = std::string(temp, n) + prefix +
                            std::to_string(::GetCurrentProcessId()) + "-" +
                            std::to_string(::GetTickCount()) + "-" + std::to_string(++counter);
    if (::CreateDirectoryA(dir.c_str(), nullptr)) return dir;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return std::string();
}

inline void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((dir + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "\\" + name;
      ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
      else ::DeleteFileA(path.c_str());
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
  }
  ::SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::RemoveDirectoryA(dir.c_str());
}

#else

// A new folder under /tmp, named prefix plus six unique characters. Empty when none could
// be made.
inline std::string MakeTempDir(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + "XXXXXX";
  return mkdtemp(&tmpl[0]) ? tmpl : std::string();
}

inline void RemoveTree(const std::string& dir) {
  if (dir.empty()) return;
  (void)!std::system(("chmod -R u+w '" + dir + "' && rm -rf '" + dir + "'").c_str());
}

#endif

}  // namespace tovin
