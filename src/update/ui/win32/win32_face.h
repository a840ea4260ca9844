// The Windows face opened: the one header of the folder that the rest of the program
// includes; it names no Windows type. The program that opens it links the dialogs'
// resources (tovin_update_win32_rc, src/update/win32.cmake).
#pragma once

#include <memory>
#include <string>

#include "update/ui/window_face.h"

namespace tovin {

// Registers the dialogs' window class and loads the common controls; the window list it
// hands out is the desktop's (OpenWindowSystem). Creates no window: the main window appears
// in RunModal. Null with message when the class or the resources are missing. At most one
// face per process.
std::unique_ptr<WindowFace> OpenWin32Face(std::string& message);

}  // namespace tovin
