// The window benchmark on Windows: the dialogs from resources, the click and the key as the
// system's own input (SendInput), the way a user's reaches the window.
#include <windows.h>

#include "bench/bench_util.h"
#include "bench/window_bench_input.h"
#include "update/ui/win32/win32_face.h"

namespace tovin {
namespace bench {

void MakeSureOfADisplay(int, char**) {}

std::unique_ptr<WindowFace> OpenBenchFace(std::string& message) { return OpenWin32Face(message); }

bool ClickAt(int x, int y) {
  if (!SetCursorPos(x, y)) return false;
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(2, input, sizeof(INPUT)) == 2;
}

void PressEnterOnNewest(const char* caption) {
  // The box is the top-level window of that title that is not the main window's class.
  HWND box = nullptr;
  for (HWND w = GetTopWindow(nullptr); w && !box; w = GetWindow(w, GW_HWNDNEXT)) {
    char title[256] = "", class_name[64] = "";
    GetWindowTextA(w, title, sizeof title);
    GetClassNameA(w, class_name, sizeof class_name);
    if (IsWindowVisible(w) && std::string(title) == caption && std::string(class_name) == "#32770")
      box = w;
  }
  if (!box) return;
  SetForegroundWindow(box);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = VK_RETURN;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
}

}  // namespace bench
}  // namespace tovin
