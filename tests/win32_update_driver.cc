// win32_update_driver: what TovinUpd.exe's windowed path does, for the window tests: opens
// the Windows face, runs CM_App with the release's steps over the installation the registry
// names, and exits with its code (3: no window).
//   win32_update_driver [--slow-folder-ms N] [ARGS... | AUTO]
// --slow-folder-ms makes the first step of each data folder take at least N ms (pumping),
// so that a test has time to press keys during the folders.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "update/ui/win32/win32_face.h"
#include "update/window/app.h"
#include "update/window/update_dialog.h"
#include "update/window/update_steps.h"

int main(int argc, char** argv) {
  int slow_ms = 0;
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--slow-folder-ms") == 0 && i + 1 < argc) {
      slow_ms = std::atoi(argv[++i]);
    } else {
      if (!command_line.empty()) command_line += ' ';
      command_line += argv[i];
    }
  }
  std::string message;
  std::unique_ptr<tovin::WindowFace> face = tovin::OpenWin32Face(message);
  if (!face) {
    std::fprintf(stderr, "win32_update_driver: %s\n", message.c_str());
    return 3;
  }
  tovin::UpdateEnv env;
  env.command_line = command_line;
  env.steps = tovin::ReleaseUpdateSteps();
  if (slow_ms > 0 && !env.steps.folder_steps.empty()) {
    tovin::NamedFolderStep& s = env.steps.folder_steps.front();
    tovin::FolderStep inner = s.run;
    s.run = [inner, slow_ms](tovin::UpdateDialog& dialog, const std::string& folder,
                             std::string& msg) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(slow_ms);
      while (std::chrono::steady_clock::now() < end) {
        dialog.EventPump();
        Sleep(2);
      }
      return inner(dialog, folder, msg);
    };
  }
  int rc;
  {
    tovin::CM_App app(face->View(), env, &face->Windows());
    rc = app.Start();
  }
  face.reset();
  return rc;
}
