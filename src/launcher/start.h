// The launcher's entry: the program folder, the missing-program message, the picture check
// and the single-instance setting, then the splash (splash.h).
#pragma once

#include <string>

#include "launcher/launcher_values.h"

namespace tovin {

constexpr char kApplicationName[] = "Kelvora Tovin (CCMS) for Educators";
constexpr char kProgramFileName[] = "Tovin7.EXE";
constexpr char kPictureFileName[] = "TovinFlash.BMP";
constexpr int32_t kNoPictureWidth = 400;
constexpr int32_t kNoPictureHeight = 220;

// Runs the launcher once over services; values are left as the run ended them.
void Start(const LauncherServices& services, LauncherValues& values);

// The folder of the current directory, ending in its separator. POSIX paths stay POSIX;
// Windows-style ones ("C:\x", "\\server\share\x") follow the drive rules.
std::string ProgramFolder(const std::string& current_dir);

// "General"/"AllowMultipleInstances" begins with Y (either case). Reads the process's
// registry store; creates the installation key when it is missing. In instances.cc, linked
// into the program only: the program hands it to the splash through LauncherServices.
bool KW_AllowMultipleInstances();

}  // namespace tovin
