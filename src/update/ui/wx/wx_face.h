// The wx face opened: the one header of the folder that the rest of the program includes;
// it names no wx type.
#pragma once

#include <memory>
#include <string>

#include "update/ui/window_face.h"

namespace tovin {

// Opens the display (GDK's X11 backend) and starts the toolkit. Null with message when no
// display can be opened. At most one face per process; destroying it shuts the toolkit.
std::unique_ptr<WindowFace> OpenWxFace(std::string& message);

}  // namespace tovin
