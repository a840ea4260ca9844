// The launcher tests' platform part on Windows (under Wine in the cross build): the stub is
// copied into the program folder and ends by itself.
#include <windows.h>
#undef CreateWindow

#include <fstream>

#include "launcher_fixture.h"

namespace tovin {
namespace launcher_platform {

bool OpenServices(WindowLayer*& layer, std::unique_ptr<WindowSystem>& windows,
                  std::string& message) {
  static std::string why;
  static const std::unique_ptr<WindowLayer> shared = OpenWindowLayer(why);
  layer = shared.get();
  message = why;
  if (layer) windows = OpenWindowSystem(message);
  return layer && windows;
}

std::string MakeTempFolder() {
  char temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  static int n = 0;
  const std::string dir = std::string(temp) + "launcher_test." +
                          std::to_string(GetCurrentProcessId()) + "." + std::to_string(++n);
  return CreateDirectoryA(dir.c_str(), nullptr) ? dir : "";
}

void RemoveFolder(const std::string& dir) {
  // The stubs have let go of their files once their windows are gone; a moment more for
  // the process to end.
  Sleep(200);
  for (const char* f : {"\\Tovin7.EXE", "\\TovinFlash.BMP", "\\record"})
    DeleteFileA((dir + f).c_str());
  RemoveDirectoryA(dir.c_str());
}

char Separator() { return '\\'; }

bool InstallStub(const std::string& program) {
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string bin(self, std::string(self).rfind('\\') + 1);
  return CopyFileA((bin + "stub_main_program.exe").c_str(), program.c_str(), FALSE);
}

void SetEnv(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

void MakeNotStartable(const std::string& path, const std::string& content, bool) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

void SleepMs(int ms) { Sleep(DWORD(ms)); }

void EndStubs(const std::vector<std::vector<std::string>>&) {}

int SlowWindowMs() { return 4000; }

bool Posix() { return false; }

// The stub reports the outer size; a picture fills the inside, within caption and border.
void ExpectSplashSize(const std::vector<std::string>& splash, WindowId window, int width,
                      int height, bool picture) {
  if (picture) {
    RECT inside;
    GetClientRect(reinterpret_cast<HWND>(uintptr_t(window)), &inside);
    EXPECT_EQ(inside.right, width);
    EXPECT_EQ(inside.bottom, height);
  } else {
    EXPECT_EQ(splash[4], std::to_string(width));
    EXPECT_EQ(splash[5], std::to_string(height));
  }
}

}  // namespace launcher_platform
}  // namespace tovin
