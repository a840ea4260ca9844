#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "console_fixture.h"

namespace tovin {
namespace console_platform {

bool OwnConsole() { return true; }

bool TypeCtrlC() { return ::raise(SIGINT) == 0; }

bool Within(int ms, bool (*done)()) {
  for (int i = 0; i < ms / 10 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

FILE* OpenTerminal() {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return nullptr;
  // The master stays open for the life of the test program: the terminal must not hang up.
  return fdopen(slave, "w");
}

FILE* OpenNullDevice() { return std::fopen("/dev/null", "w"); }

bool ReadScreen(FILE*, int, std::vector<std::string>&) { return false; }

bool MakePipe(int fds[2]) { return ::pipe(fds) == 0; }

void WriteFd(int fd, const std::string& bytes) { (void)!::write(fd, bytes.data(), bytes.size()); }

void CloseFd(int fd) { ::close(fd); }

}  // namespace console_platform
}  // namespace tovin
