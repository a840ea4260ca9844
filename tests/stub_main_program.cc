// A stand-in for the main program in the launcher tests. It appends what it sees to the
// file named by STUB_RECORD ("pid", "start" with its arguments, "splash" with the splash
// window's title, class and geometry, "window" once its own window is up) and is steered by:
//   STUB_TITLE, STUB_CLASS   its window's title and class (default: the main program's)
//   STUB_DELAY_MS            wait before the window opens     STUB_NO_WINDOW  open none
//   STUB_LIFETIME_MS         how long it stays (default 4000)
//   STUB_ESCAPE_MS           then press and release Escape in the splash window
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/winsys.h"

namespace {

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

void Record(const std::string& line) {
  std::string file = Env("STUB_RECORD", "");
  if (file.empty()) return;
  if (FILE* f = std::fopen(file.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Window FindSplash(tovin::WindowSystem& windows) {
  std::vector<tovin::WindowInfo> list;
  windows.TopLevelWindows(list);
  for (const auto& w : list)
    if (w.class_name == "KW_TOVINLOADER") return Window(w.id);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Record("pid\t" + std::to_string(getpid()));
  std::string start = "start";
  for (int i = 1; i < argc; ++i) start += std::string("\t") + argv[i];
  Record(start);

  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  std::string message;
  auto windows = tovin::OpenX11WindowSystem(nullptr, message);
  if (Window splash = windows ? FindSplash(*windows) : 0) {
    XWindowAttributes a;
    XGetWindowAttributes(d, splash, &a);
    Window root, child;
    int x = 0, y = 0;
    XTranslateCoordinates(d, splash, a.root, 0, 0, &x, &y, &child);
    (void)root;
    std::vector<tovin::WindowInfo> list;
    windows->TopLevelWindows(list);
    std::string title;
    for (const auto& w : list)
      if (w.id == splash) title = w.title;
    Record("splash\t" + title + "\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t" +
           std::to_string(a.width) + "\t" + std::to_string(a.height));
  }

  int escape_ms = std::atoi(Env("STUB_ESCAPE_MS", "-1").c_str());
  if (escape_ms >= 0) {
    Sleep(escape_ms);
    if (Window splash = FindSplash(*windows)) {
      for (int type : {KeyPress, KeyRelease}) {
        XEvent e = {};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = splash;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.keycode = XKeysymToKeycode(d, XK_Escape);
        e.xkey.same_screen = True;
        XSendEvent(d, splash, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
      }
      XFlush(d);
    }
  }

  Sleep(std::atoi(Env("STUB_DELAY_MS", "0").c_str()));
  if (Env("STUB_NO_WINDOW", "").empty()) {
    std::string title = Env("STUB_TITLE", "Kelvora Tovin (CCMS) for Educators - [Stub]");
    std::string cls = Env("STUB_CLASS", "CM_MDISHELL7");
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 300, 200, 0, 0,
                                   WhitePixel(d, DefaultScreen(d)));
    XStoreName(d, w, title.c_str());
    std::string name = "tovin7";
    XClassHint hint = {&name[0], &cls[0]};
    XSetClassHint(d, w, &hint);
    XMapRaised(d, w);
    XSync(d, False);
    Record("window");
  }
  Sleep(std::atoi(Env("STUB_LIFETIME_MS", "4000").c_str()));
  XCloseDisplay(d);
  return 0;
}
