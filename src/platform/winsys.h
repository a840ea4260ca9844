// The top-level windows of the display, as the single-instance rules see them: stacking
// order, title, class name, bring to front. X11 (winsys_x11.cc) and Windows
// (winsys_win32.cc) implementations and an in-memory fake (winsys_fake.h) for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovin {

using WindowId = uint64_t;  // 0 = no window

struct WindowInfo {
  WindowId id = 0;
  // X11: _NET_WM_NAME, else WM_NAME, and the class part of WM_CLASS. Windows: the window
  // text and the window class name. The title is empty when the window has none.
  std::string title;
  std::string class_name;
};

// Thread rule: one thread per instance.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Every top-level (client) window, topmost first; on Windows the visible ones. False when
  // the display cannot be read.
  virtual bool TopLevelWindows(std::vector<WindowInfo>& windows) = 0;
  // Shows, raises and activates the window (X11: _NET_ACTIVE_WINDOW, with a raise as
  // fallback; Windows: shown normally, then the foreground window). False when the window
  // no longer exists.
  virtual bool BringToFront(WindowId window) = 0;
};

// Connects to the X display named by display (nullptr: $DISPLAY). Null with the reason in
// message when there is no display.
std::unique_ptr<WindowSystem> OpenX11WindowSystem(const char* display, std::string& message);
// Why the X display named display (nullptr: $DISPLAY) could not be opened, for users.
std::string X11NoDisplayMessage(const char* display);
// The platform's own window list: X11 on $DISPLAY, or the Windows desktop. Null with the
// reason in message.
std::unique_ptr<WindowSystem> OpenWindowSystem(std::string& message);

}  // namespace tovin
