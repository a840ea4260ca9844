/*
 * Win32 sources of the launcher's command line and current directory.
 */
#include <windows.h>

#include <vector>

#include "launcher/host.h"

namespace tovin {

std::string HostCommandLine(int, char**) { return GetCommandLineA(); }

std::string HostCurrentDirectory() {
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::vector<char> dir(size + 1);
  // The sizing call counts the terminator and the filling call does not, so only a count below the
  // buffer size marks success.
  const DWORD got = size ? GetCurrentDirectoryA(DWORD(dir.size()), dir.data()) : 0;
  return got && got < dir.size() ? std::string(dir.data(), got) : std::string();
}

}  // namespace tovin
