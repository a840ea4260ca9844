// The launcher tests' platform part on X11: the stub is linked into the program folder,
// its processes are ended by signal.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "launcher_fixture.h"
#include "launcher_x11.h"

namespace tovin {
namespace launcher_platform {

// One display connection for the whole test program, as the launcher has one: libXrender
// and libXcursor keep state per connection, and a connection opened after another was
// closed in the same process now and then met a reply left over ("[xcb] Extra reply data
// still left in queue" in XCreateFontCursor).
bool OpenServices(WindowLayer*& layer, std::unique_ptr<WindowSystem>& windows,
                  std::string& message) {
  static std::string why;
  static const std::unique_ptr<WindowLayer> shared = OpenX11WindowLayer(nullptr, why);
  layer = shared.get();
  message = why;
  if (layer) windows = OpenX11WindowSystem(nullptr, message);
  return layer && windows;
}

std::string MakeTempFolder() {
  char dir[] = "/tmp/launcher_test.XXXXXX";
  return mkdtemp(dir) ? dir : "";
}

void RemoveFolder(const std::string& dir) {
  if (system(("rm -rf '" + dir + "'").c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir;
}

char Separator() { return '/'; }

bool InstallStub(const std::string& program) {
  return symlink(STUB_MAIN_PROGRAM, program.c_str()) == 0;
}

void SetEnv(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

void MakeNotStartable(const std::string& path, const std::string& content, bool executable) {
  unlink(path.c_str());
  std::ofstream(path, std::ios::binary) << content;
  chmod(path.c_str(), executable ? 0755 : 0644);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void EndStubs(const std::vector<std::vector<std::string>>& record) {
  for (pid_t pid : StubPids(record)) kill(pid, SIGTERM);
}

int SlowWindowMs() { return 1500; }

bool Posix() { return true; }

// X11 reports the window's own size, which is the picture's.
void ExpectSplashSize(const std::vector<std::string>& splash, WindowId, int width, int height,
                      bool) {
  EXPECT_EQ(splash[4], std::to_string(width));
  EXPECT_EQ(splash[5], std::to_string(height));
}

}  // namespace launcher_platform
}  // namespace tovin
