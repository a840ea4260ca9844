// What the launcher takes from its process: the command line in the form Windows gives it,
// and the current directory. host_posix.cc and host_win32.cc.
#pragma once

#include <string>

namespace tovin {

// Windows: the process's own command line. Linux: rebuilt from argv (WindowsCommandLine).
std::string HostCommandLine(int argc, char** argv);

// The current directory; empty when it cannot be read.
std::string HostCurrentDirectory();

}  // namespace tovin
