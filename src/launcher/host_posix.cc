/*
 * Gives the launcher a Windows-style command line rebuilt from argv, and the current directory,
 * which is empty when it is longer than 4096 bytes or cannot be read.
 */
#include <unistd.h>

#include <vector>

#include "launcher/cmdline.h"
#include "launcher/host.h"

namespace tovin {

std::string HostCommandLine(int argc, char** argv) {
  return WindowsCommandLine(std::vector<std::string>(argv, argv + argc));
}

std::string HostCurrentDirectory() {
  std::vector<char> cwd(4096);
  return getcwd(cwd.data(), cwd.size()) ? std::string(cwd.data()) : std::string();
}

}  // namespace tovin
