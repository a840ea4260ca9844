// How the update program reaches its window. TovinUpd links no window toolkit, so a console
// run, --info and --check start without loading one; when a window is wanted it becomes (by
// exec: same pid, same command line) TovinUpdWindow, the same program with the wx face linked
// in. Each of the two programs links its own definition of OpenWindowFace. On Windows there
// is one program, TovinUpd.exe, with the dialogs from resources linked in (face_win32.cc).
#pragma once

#include <memory>
#include <string>

namespace tovin {

class WindowFace;

// The window for a run that may have one (no "--console"); gui: the operator insists on it.
// Null when the run goes on in the console. why is set when gui and there is no window, or
// when the window could not be had for a reason the operator should hear of even without
// gui (the window program missing); a display that cannot be opened is otherwise simply the
// console.
//   TovinUpdWindow: opens the wx face. TovinUpd.exe: opens the Win32 face.
//   TovinUpd: when gui, or DISPLAY names a display, replaces this process by the window
//   program with argv unchanged and does not return; returns null without a display. It
//   looks for the program beside itself (the build tree), then in the installation's folder
//   for helper programs (PREFIX/libexec/tovin).
std::unique_ptr<WindowFace> OpenWindowFace(char* const* argv, bool gui, std::string& why);

}  // namespace tovin
