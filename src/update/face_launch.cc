// TovinUpd's way to the window: exec the window program found from /proc/self/exe.
#include "update/face_launch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "update/ui/window_face.h"

#ifndef TOVIN_UPD_HELPERS_FROM_BINDIR
#define TOVIN_UPD_HELPERS_FROM_BINDIR "../libexec/tovin"
#endif

namespace tovin {

namespace {

const char kWindowProgram[] = "TovinUpdWindow";

std::vector<std::string> WindowProgramPlaces(const std::string& self) {
  const std::string dir = self.substr(0, self.rfind('/'));
  return {dir + "/" + kWindowProgram, dir + "/" TOVIN_UPD_HELPERS_FROM_BINDIR "/" + kWindowProgram};
}

}  // namespace

std::unique_ptr<WindowFace> OpenWindowFace(char* const* argv, bool gui, std::string& why) {
  const char* display = std::getenv("DISPLAY");
  // The window program could only fall back to the console: no need to load the toolkit.
  if (!gui && (!display || !*display)) return nullptr;

  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    why = std::string("cannot find the window program: /proc/self/exe: ") + std::strerror(errno);
    return nullptr;
  }
  self[n] = '\0';
  const std::vector<std::string> places = WindowProgramPlaces(self);
  for (const std::string& place : places) {
    if (access(place.c_str(), F_OK) != 0) continue;
    // Nothing of this process may be lost or repeated: nothing has been written yet but
    // what stdio may hold.
    std::fflush(nullptr);
    execv(place.c_str(), argv);
    why = "cannot start the window program " + place + ": " + std::strerror(errno);
    return nullptr;
  }
  why = "the window program is missing (looked for " + places[0] + " and " + places[1] + ")";
  return nullptr;
}

}  // namespace tovin
