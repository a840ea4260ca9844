// TovinUpdWindow's way to the window: the wx face, linked in.
#include "update/face_launch.h"
#include "update/ui/wx/wx_face.h"

namespace tovin {

std::unique_ptr<WindowFace> OpenWindowFace(char* const* /*argv*/, bool gui, std::string& why) {
  std::unique_ptr<WindowFace> face = OpenWxFace(why);
  if (!face && !gui) why.clear();  // no display: the console, as the operator expects
  return face;
}

}  // namespace tovin
