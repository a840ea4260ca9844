// The path rules of Windows: drive letters, shares, and the current drive of the process.
#include <direct.h>
#include <windows.h>

#include "shared/paths.h"

namespace tovin {

std::string WorkingDriveRoot() {
  const int drive = _getdrive();
  if (drive < 1 || drive > 26) return "";
  return std::string(1, static_cast<char>('A' + drive - 1)) + ":\\";
}

PathStyle SystemPathStyle() { return PathStyle::kWindows; }

size_t SystemMaxPathLength() { return MAX_PATH - 1; }

}  // namespace tovin
