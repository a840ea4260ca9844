// What the launcher's parts share while it runs: the launcher-wide values set by Start and
// the services it works through. Start owns both; the splash only borrows them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "launcher/window_layer.h"
#include "platform/process.h"
#include "platform/winsys.h"

namespace tovin {

class Splash;

// Why the splash's message loop ended; kept for the tests and the log.
enum class SplashEnd { kNotRun, kProgramWindow, kTickLimit, kEscape, kDestroyed };

struct LauncherValues {
  std::string application_name;
  std::string caption;
  uint16_t tick_limit = 0;
  uint32_t tick_counter = 0;
  Splash* splash = nullptr;
  WindowId splash_window = 0;
  bool quit_posted = false;
  SplashEnd end = SplashEnd::kNotRun;
  // The text of the message box that ended the launcher (the main program missing or not
  // started); empty when it ended normally. The program's exit code follows it.
  std::string failure;
};

struct LauncherServices {
  WindowLayer* layer = nullptr;     // the splash window and its events
  WindowSystem* windows = nullptr;  // every top-level window of the display
  ProcessLauncher* processes = nullptr;
  MessageBoxes* boxes = nullptr;
  std::function<bool()> allow_multiple_instances;  // empty: a single instance
  std::string current_dir;                         // the program folder comes from here
  uint16_t tick_limit = 200;                       // 100 ms ticks before the splash gives up
  int tick_ms = 100;
};

}  // namespace tovin
