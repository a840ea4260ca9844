// A stand-in for the main program in the Windows launcher tests, as stub_main_program.cc is
// on X11. It appends what it sees to the file named by STUB_RECORD ("start" with its
// arguments, "splash" with the splash window's title and outer geometry, "window" once its
// own window is up) and is steered by:
//   STUB_TITLE, STUB_CLASS   its window's title and class (default: the main program's)
//   STUB_DELAY_MS            wait before the window opens     STUB_NO_WINDOW  open none
//   STUB_LIFETIME_MS         how long it stays (default 4000)
//   STUB_ESCAPE_MS           then press and release Escape in the splash window
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

void Record(const std::string& line) {
  std::string file = Env("STUB_RECORD", "");
  if (file.empty()) return;
  if (FILE* f = std::fopen(file.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Keeps the stub's window answering while it waits. GetMessage, as a real program's loop:
// waiting there is what tells WinExec that the program is up.
void Pump(int ms) {
  const UINT_PTR timer = SetTimer(nullptr, 0, UINT(ms > 0 ? ms : 1), nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.wParam == timer) break;
    DispatchMessageA(&msg);
  }
  KillTimer(nullptr, timer);
}

BOOL CALLBACK IsSplash(HWND w, LPARAM into) {
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (!IsWindowVisible(w) || std::string(cls) != "KW_TOVINLOADER") return TRUE;
  *reinterpret_cast<HWND*>(into) = w;
  return FALSE;
}

// The splash on screen: a launcher keeps its earlier splash windows, hidden.
HWND FindSplash() {
  HWND found = nullptr;
  EnumWindows(IsSplash, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  std::string start = "start";
  for (int i = 1; i < argc; ++i) start += std::string("\t") + argv[i];
  Record(start);

  if (HWND splash = FindSplash()) {
    char title[256] = "";
    GetWindowTextA(splash, title, sizeof title);
    RECT r;
    GetWindowRect(splash, &r);
    Record("splash\t" + std::string(title) + "\t" + std::to_string(r.left) + "\t" +
           std::to_string(r.top) + "\t" + std::to_string(r.right - r.left) + "\t" +
           std::to_string(r.bottom - r.top));
  }

  const int escape_ms = std::atoi(Env("STUB_ESCAPE_MS", "-1").c_str());
  if (escape_ms >= 0) {
    Pump(escape_ms);
    if (HWND splash = FindSplash()) {
      PostMessageA(splash, WM_KEYDOWN, VK_ESCAPE, 1);
      PostMessageA(splash, WM_KEYUP, VK_ESCAPE, 1 | (1u << 30) | (1u << 31));
      Record("escape");
    }
  }

  Pump(std::atoi(Env("STUB_DELAY_MS", "0").c_str()));
  if (Env("STUB_NO_WINDOW", "").empty()) {
    const std::string title = Env("STUB_TITLE", "Kelvora Tovin (CCMS) for Educators - [Stub]");
    const std::string cls = Env("STUB_CLASS", "CM_MDISHELL7");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = cls.c_str();
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, cls.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                             nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    UpdateWindow(w);
    Record("window");
  }
  Pump(std::atoi(Env("STUB_LIFETIME_MS", "4000").c_str()));
  return 0;
}
