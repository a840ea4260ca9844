// The window benchmark's part of the platform: the window face it measures, a click where a
// user would click, Enter on a box. X11 with the wx face (window_bench_x11.cc); Windows
// with the dialogs from resources (window_bench_win32.cc).
#pragma once

#include <memory>
#include <string>

#include "update/ui/window_face.h"

namespace tovin {
namespace bench {

// Without a display, runs the benchmark again where it has one (or says why not).
void MakeSureOfADisplay(int argc, char** argv);
std::unique_ptr<WindowFace> OpenBenchFace(std::string& message);
// A press and release of the left button at (x, y) on the screen, sent when this returns.
bool ClickAt(int x, int y);
// Enter on the newest top-level window titled caption (a box over the main window).
void PressEnterOnNewest(const char* caption);

}  // namespace bench
}  // namespace tovin
