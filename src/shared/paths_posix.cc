// The path rules of a POSIX system: no drives, "/" the one root.
#include <climits>

#include "shared/paths.h"

namespace tovin {

std::string WorkingDriveRoot() { return ""; }

PathStyle SystemPathStyle() { return PathStyle::kPosix; }

size_t SystemMaxPathLength() { return PATH_MAX - 1; }

}  // namespace tovin
