// Tovin7Start: opens the main program of the current folder behind a splash picture. Its
// arguments all belong to the main program, so it reads none itself. Exit code 0 when the
// main program was started or a running copy brought to the front, 1 when a message box
// ended it (the main program missing or not started) or no display could be opened.
#include <cstdio>
#include <string>

#include "launcher/cmdline.h"
#include "launcher/host.h"
#include "launcher/start.h"

int main(int argc, char** argv) {
  using namespace tovin;
  SetProcessCommandLine(HostCommandLine(argc, argv));
  std::string message;
  std::unique_ptr<WindowLayer> layer = OpenWindowLayer(message);
  std::unique_ptr<WindowSystem> windows;
  if (layer) windows = OpenWindowSystem(message);
  if (!layer || !windows) {
    std::fprintf(stderr, "Tovin7Start: %s\n", message.c_str());
    return 1;
  }
  LauncherServices services;
  services.layer = layer.get();
  services.windows = windows.get();
  services.processes = ProcessLauncher::Default();
  services.boxes = &layer->Boxes();
  services.allow_multiple_instances = KW_AllowMultipleInstances;
  services.current_dir = HostCurrentDirectory();
  LauncherValues values;
  Start(services, values);
  if (!values.failure.empty()) {
    // Also for scripts and desktop launchers, which do not see the box.
    std::fprintf(stderr, "Tovin7Start: %s\n", values.failure.c_str());
    return 1;
  }
  return 0;
}
