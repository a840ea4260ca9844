// The window benchmark on X11: the wx face, clicks through the XTEST extension, keys by
// xdotool (with no window manager a box has the focus only once it is given).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "bench/bench_util.h"
#include "bench/window_bench_input.h"
#include "update/ui/wx/wx_face.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>

namespace tovin {
namespace bench {

void MakeSureOfADisplay(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if ((display && *display) || std::getenv("TOVIN_WINDOW_BENCH_REEXEC")) return;
  setenv("TOVIN_WINDOW_BENCH_REEXEC", "1", 1);
  std::vector<char*> args{const_cast<char*>("bash"),
                          const_cast<char*>(TOVIN_SOURCE_DIR "/scripts/with-display.sh")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("bash", args.data());
  Die("window_bench", "no display, and scripts/with-display.sh cannot be run");
}

std::unique_ptr<WindowFace> OpenBenchFace(std::string& message) { return OpenWxFace(message); }

bool ClickAt(int x, int y) {
  using Motion = int (*)(Display*, int, int, int, unsigned long);
  using Button = int (*)(Display*, unsigned, int, unsigned long);
  static void* lib = dlopen("libXtst.so.6", RTLD_NOW);
  static Display* display = XOpenDisplay(nullptr);
  static auto motion = lib ? reinterpret_cast<Motion>(dlsym(lib, "XTestFakeMotionEvent")) : nullptr;
  static auto button = lib ? reinterpret_cast<Button>(dlsym(lib, "XTestFakeButtonEvent")) : nullptr;
  if (!display || !motion || !button) return false;
  motion(display, -1, x, y, 0);
  button(display, 1, True, 0);
  button(display, 1, False, 0);
  XSync(display, False);
  return true;
}

void PressEnterOnNewest(const char* caption) {
  std::string pattern = "^";
  for (const char* c = caption; *c; ++c) {
    if (std::string("()[].*+?\\$^").find(*c) != std::string::npos) pattern += '\\';
    pattern += *c;
  }
  const std::string command = "xdotool search --name '" + pattern + "$' | tail -1 | " +
                              "xargs -I{} xdotool windowfocus --sync {} key Return";
  if (std::system(command.c_str()) != 0) return;
}

}  // namespace bench
}  // namespace tovin
