// Stand-in until the windowed face is built: there is never a display to open.
#include "update/ui/wx/wx_face.h"

namespace tovin {

std::unique_ptr<WxFace> WxFace::Open(std::string& message) {
  message = "the windowed face is not part of this build";
  return nullptr;
}

}  // namespace tovin
