// The Windows window list: EnumWindows walks the top-level windows in Z order, topmost
// first. Hidden windows are left out: a launcher that found another copy keeps its own
// never-shown splash until it ends, and that must not be taken for a running copy.
#include <windows.h>

#include "platform/winsys.h"

namespace tovin {
namespace {

HWND Handle(WindowId id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }

// Titles and class names are read through 256-character buffers, as the search compares
// no more.
BOOL CALLBACK Collect(HWND window, LPARAM into) {
  if (!IsWindowVisible(window)) return TRUE;
  char title[256] = "", class_name[256] = "";
  GetWindowTextA(window, title, sizeof title);
  GetClassNameA(window, class_name, sizeof class_name);
  WindowInfo info;
  info.id = static_cast<WindowId>(reinterpret_cast<uintptr_t>(window));
  info.title = title;
  info.class_name = class_name;
  reinterpret_cast<std::vector<WindowInfo>*>(into)->push_back(info);
  return TRUE;
}

class Win32WindowSystem : public WindowSystem {
 public:
  bool TopLevelWindows(std::vector<WindowInfo>& windows) override {
    windows.clear();
    return EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows)) != FALSE;
  }

  bool BringToFront(WindowId id) override {
    HWND window = Handle(id);
    if (!id || !IsWindow(window)) return false;
    ShowWindow(window, SW_SHOWNORMAL);
    // Windows may refuse the foreground to a process the user is not working in; the
    // window is then at least on top.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    return true;
  }
};

}  // namespace

std::unique_ptr<WindowSystem> OpenWindowSystem(std::string&) {
  return std::unique_ptr<WindowSystem>(new Win32WindowSystem);
}

}  // namespace tovin
