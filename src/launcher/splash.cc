/*
 * Runs the splash window. It centres a window sized by the decoded picture or by the waiting text.
 * Unless multiple instances are allowed, it looks for a running launcher or main program and
 * brings it forward. Otherwise it starts the main program and pumps events until that program's
 * window appears, Escape is pressed, the splash is destroyed or the tick limit passes. Show drives
 * the run: Wait drains pending events, Delay runs the timed loop, and WndProc records the end
 * through PostQuit.
 */
#include "launcher/splash.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "launcher/cmdline.h"
#include "launcher/start.h"  // the no-picture size

namespace tovin {
namespace {

std::string TrimUpper(std::string s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only the first reason is kept, so a program window found on the same tick as the tick limit is
// recorded as kProgramWindow.
void PostQuit(LauncherValues& values, SplashEnd why) {
  if (!values.quit_posted) values.end = why;
  values.quit_posted = true;
}

}  // namespace

WindowId KW_GetAppPtr(const LauncherValues& values, WindowSystem& windows, const std::string& title,
                      const std::string& class_prefix) {
  // Both sides are trimmed of spaces and capitalised, so a title "  loading x..." matches the
  // caption "Loading X" as a prefix; an all-space prefix matches any name.
  const std::string want_title = TrimUpper(title), want_class = TrimUpper(class_prefix);
  std::vector<WindowInfo> list;
  if (!windows.TopLevelWindows(list)) return 0;
  for (const WindowInfo& w : list) {
    // Skipping the splash's own window keeps Show's search from finding this launcher, which
    // carries the caption and class it looks for.
    if (w.title.empty() || w.id == values.splash_window) continue;
    // Titles and class names are read through 256-character buffers.
    if (StartsWith(TrimUpper(w.title.substr(0, 255)), want_title) &&
        StartsWith(TrimUpper(w.class_name.substr(0, 255)), want_class))
      return w.id;
  }
  return 0;
}

std::string WinExecErrorText(uint32_t code, const std::string& program_file) {
  switch (code) {
    case 0:
      return "System was out of memory, executable file was corrupt, or relocations were invalid.";
    case 2:
      return "The file " + program_file + " was not found.";
    case 3:
      return "Path was not found.";
    case 5:
      return "Attempt was made to dynamically link to a task, or there was a sharing or "
             "network-protection error.";
    case 6:
      return "Library required separate data segments for each task.";
    case 8:
      return "There was insufficient memory to start the application. ";
    case 10:
      return "Windows version was incorrect. ";
    case 11:
      return "Executable file was invalid. Either it was not a Windows application or there was an "
             "error in the .EXE image.";
    case 12:
      return "Application was designed for a different operating system. ";
    case 13:
      return "Application was designed for MS-DOS 4.0.";
    case 14:
      return "Type of executable file was unknown.";
    case 15:
      return "Attempt was made to load a real-mode application (developed for an earlier version "
             "of Windows).";
    case 16:
      return "Attempt was made to load a second instance of an executable file containing multiple "
             "data segments that were not marked read-only.";
    case 19:
      return "Attempt was made to load a compressed executable file. The file must be decompressed "
             "before it can be loaded.";
    case 20:
      return "Dynamic-link library (DLL) file was invalid. One of the DLLs required to run this "
             "application was corrupt.";
    case 21:
      return "Application requires Microsoft Windows 32-bit extensions.";
    default:
      return "An unknown error occured WHILE loading the program.";
  }
}

bool KW_WinExec(LauncherValues& values, const LauncherServices& services, WindowId owner,
                const std::string& program_file, const std::string& parameters) {
  // The program file is not quoted: a Windows command line would be program + " " +
  // parameters, which the started program reads split at its blanks.
  int64_t pid = 0;
  const uint32_t code = services.processes->Start(program_file, SplitAtBlanks(parameters), pid);
  // Codes of 32 and above count as a start, as WinExec's return does.
  if (code >= 32) return true;
  // A zero tick limit ends any later timer loop on its first tick, and the failure text makes main
  // return 1.
  values.tick_limit = 0;
  values.failure =
      "WinExec Error: " + std::to_string(code) + " - " + WinExecErrorText(code, program_file);
  services.boxes->Show(owner, values.caption, values.failure);
  return false;
}

int32_t WndProc(LauncherValues& values, const LauncherServices& services, const UiEvent& event) {
  switch (event.message) {
    case UiMessage::kKeyUp:
      if (event.key == kKeyEscape) {
        PostQuit(values, SplashEnd::kEscape);
        return 0;
      }
      break;
    case UiMessage::kTimer: {
      bool handled = false;
      WindowId h =
          KW_GetAppPtr(values, *services.windows, values.application_name, kMainProgramClass);
      if (h) {
        services.windows->BringToFront(h);
        PostQuit(values, SplashEnd::kProgramWindow);
        handled = true;
      }
      // The low 16 bits of the counter are compared with the 16-bit limit: with the default limit
      // of 200 and 100 ms ticks, the 200th tick ends the wait after about 20 seconds.
      ++values.tick_counter;
      if ((values.tick_counter & 0xFFFF) >= values.tick_limit) {
        PostQuit(values, SplashEnd::kTickLimit);
        handled = true;
      }
      if (handled) return 0;
      break;
    }
    case UiMessage::kPaint:
      if (values.splash) values.splash->PaintBitmap(event.window);
      break;
    case UiMessage::kDestroy:
      // Only the splash window's own destruction ends the loop; destroy events of other windows
      // fall through.
      if (event.window == values.splash_window) {
        PostQuit(values, SplashEnd::kDestroyed);
        return 0;
      }
      break;
    case UiMessage::kOther:
      break;
  }
  return 0;  // the layer's default handling has nothing to answer
}

void Splash::PaintBitmap(WindowId window) {
  // A picture that vanished or cannot be decoded gets the waiting text instead.
  if (!picture_file_.empty() && FileExists(picture_file_) && !picture_.pixels.empty())
    services_.layer->DrawImage(window, picture_);
  else services_.layer->DrawCentredText(window, kWaitingText);
}

void Splash::Show(const std::string& parameters, const std::string& program_file,
                  const std::string& picture_file, int32_t width, int32_t height) {
  picture_file_ = picture_file;
  if (!picture_file_.empty()) {
    // The header's sizes are only a probe: the decoded picture decides the window, and a
    // picture that does not decode is shown as the waiting text in the text's window.
    std::string why;
    if (LoadBmp(picture_file_, picture_, why)) {
      width = picture_.width;
      height = picture_.height;
    } else {
      picture_ = BmpImage();
      width = kNoPictureWidth;
      height = kNoPictureHeight;
    }
  }
  int32_t screen_w = 0, screen_h = 0;
  services_.layer->ScreenSize(screen_w, screen_h);
  // Centred on the screen: a 1920 x 1080 screen and the 400 x 220 text window give x 760, y 430.
  const int32_t x = (screen_w - width) / 2, y = (screen_h - height) / 2;
  window_ = services_.layer->CreateWindow(kSplashClass, values_.caption, x, y, width, height);
  // Only a decoded picture resizes the window so that its inside matches the picture; the
  // waiting-text window keeps 400 x 220 as its outer size.
  if (!picture_.pixels.empty()) services_.layer->SizeInside(window_, width, height);
  // Published before the search below, so KW_GetAppPtr skips this window.
  values_.splash_window = window_;
  values_.splash = this;

  // An unset setting function counts as a single instance.
  const bool allow = services_.allow_multiple_instances && services_.allow_multiple_instances();
  WindowId found = 0;
  if (!allow) {
    found = KW_GetAppPtr(values_, *services_.windows, values_.caption, kSplashClass);
    if (!found)
      found =
          KW_GetAppPtr(values_, *services_.windows, values_.application_name, kMainProgramClass);
  }
  // A running copy is only brought forward. No program starts, the hidden splash is never shown,
  // and the launcher exits with 0.
  if (found) {
    services_.windows->BringToFront(found);
  } else {
    services_.layer->RaiseToTop(window_);
    PaintBitmap(window_);
    services_.layer->ShowNormal(window_);
    services_.layer->Update(window_);
    // Wait and Delay run only after a successful start; after a failure, the error box has already
    // been confirmed.
    if (KW_WinExec(values_, services_, window_, program_file, parameters)) {
      Wait();
      Delay();
    }
    // The launcher ends next; the splash must not linger meanwhile.
    services_.layer->Hide(window_);
  }
  // Cleared so that a paint event handled after Show cannot call into this Splash.
  values_.splash = nullptr;
}

void Splash::Wait() {
  UiEvent event;
  while (services_.layer->PeekEvent(window_, event)) WndProc(values_, services_, event);
}

void Splash::Delay() {
  // Each WaitEvent waits at most a second, so quit_posted is rechecked even when no event arrives;
  // events of any window go to WndProc.
  services_.layer->StartTimer(window_, TimerId(), services_.tick_ms);
  while (!values_.quit_posted) {
    UiEvent event;
    if (services_.layer->WaitEvent(1000, event)) WndProc(values_, services_, event);
  }
  services_.layer->StopTimer(window_, TimerId());
}

}  // namespace tovin
