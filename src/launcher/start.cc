/*
 * Works out the program folder from the current directory and checks that the main program exists.
 * It then probes the splash picture and hands over to Splash::Show, or shows the missing-program
 * box and keeps its text as the failure.
 */
#include "launcher/start.h"

#include <sys/stat.h>

#include <cctype>

#include "launcher/cmdline.h"
#include "launcher/splash.h"

namespace tovin {
namespace {

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ProgramFolder(const std::string& dir) {
  if (dir.empty()) return "";
  std::string folder;
  const bool drive_letter =
      dir.size() >= 2 && dir[1] == ':' && std::isalpha(static_cast<unsigned char>(dir[0]));
  // Backslashes after the drive colon collapse to one, so "C:" gives "C:\" and "C:\Tovin" gives
  // "C:\Tovin\".
  if (drive_letter) {
    size_t rest = 2;
    while (rest < dir.size() && dir[rest] == '\\') ++rest;
    folder = dir.substr(0, 1) + ":\\" + dir.substr(rest);
  } else {
    // POSIX paths, and shares, whose whole path is kept: the share name alone would be a
    // different folder.
    folder = dir;
  }
  // Drive and share paths end in a backslash; any other path, such as "/opt/tovin", ends in a
  // slash.
  const char sep = (drive_letter || dir.compare(0, 2, "\\\\") == 0) ? '\\' : '/';
  if (folder.back() != sep) folder += sep;
  return folder;
}

void Start(const LauncherServices& services, LauncherValues& values) {
  // Reset first, so that quit_posted, the end reason and the failure of an earlier run do not
  // carry over.
  values = LauncherValues();
  values.application_name = kApplicationName;
  values.caption = std::string("Loading") + " " + values.application_name;
  values.tick_limit = services.tick_limit;
  bool ok = true;
  std::string message;
  const std::string parameters = KW_CmdLineParameterString();
  const std::string folder = ProgramFolder(services.current_dir);
  std::string picture_file = folder + kPictureFileName;
  const std::string program_file = folder + kProgramFileName;
  int32_t width = 0, height = 0;
  if (!FileExists(program_file)) {
    ok = false;
    message = std::string("The following") + " " + kApplicationName + " " +
              "executable file does not exist:" + "\n\n" + program_file + "\n\n" +
              "Please ensure that the program has been set up" + " " + "correctly.";
  }
  if (ok) {
    // A picture that is missing, or whose header gives no size, is dropped, and the splash opens
    // at the waiting-text size.
    if (!(FileExists(picture_file) && KW_GetBmpDim(picture_file, width, height))) {
      picture_file.clear();
      width = kNoPictureWidth;
      height = kNoPictureHeight;
    }
    Splash splash(values, services);
    splash.Show(parameters, program_file, picture_file, width, height);
  }
  if (!ok && !message.empty()) {
    values.failure = message;
    services.boxes->Show(0, values.caption, message);
  }
}

}  // namespace tovin
