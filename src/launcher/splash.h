// The splash window: the single-instance search, the start of the main program and the
// message loop that waits for its window. Start (start.h) creates it; it borrows the
// launcher-wide values and services for the length of Show.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/bmp.h"
#include "launcher/launcher_values.h"

namespace tovin {

constexpr char kSplashClass[] = "KW_TOVINLOADER";
constexpr char kMainProgramClass[] = "CM_MDISHELL";
constexpr char kWaitingText[] = "Please wait one moment...";

class Splash {
 public:
  Splash(LauncherValues& values, const LauncherServices& services)
      : values_(values), services_(services) {}

  void Delay();
  void PaintBitmap(WindowId window);
  void Show(const std::string& parameters, const std::string& program_file,
            const std::string& picture_file, int32_t width, int32_t height);
  uint32_t TimerId() const { return 1205; }
  void Wait();

 private:
  LauncherValues& values_;
  const LauncherServices& services_;
  WindowId window_ = 0;
  std::string picture_file_;
  BmpImage picture_;
};

// The splash window's procedure: 0 for what it handles, like the default procedure else.
int32_t WndProc(LauncherValues& values, const LauncherServices& services, const UiEvent& event);

// The first top-level window (topmost first, the splash itself and untitled ones skipped)
// whose title and class name, trimmed and in capitals, begin with title and class.
WindowId KW_GetAppPtr(const LauncherValues& values, WindowSystem& windows, const std::string& title,
                      const std::string& class_prefix);

// Starts program_file with the parameters split at blanks; on failure tick limit 0 and the
// "WinExec Error:" box owned by owner.
bool KW_WinExec(LauncherValues& values, const LauncherServices& services, WindowId owner,
                const std::string& program_file, const std::string& parameters);

// The text of a WinExec code.
std::string WinExecErrorText(uint32_t code, const std::string& program_file);

}  // namespace tovin
