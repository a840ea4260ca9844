// TovinUpd.exe's way to the window: the dialogs from resources, linked in (Windows always
// has a desktop to show them on; the console is the operator's choice, "--console").
#include "update/face_launch.h"
#include "update/ui/win32/win32_face.h"

namespace tovin {

std::unique_ptr<WindowFace> OpenWindowFace(char* const* /*argv*/, bool /*gui*/, std::string& why) {
  return OpenWin32Face(why);
}

}  // namespace tovin
