// TovinUpd: the data update program. "--console" runs the console face, which is also the
// face whenever there is no display; "AUTO" at the end of the command line starts the run.
#include <cstdio>
#include <cstring>
#include <string>

#include "update/ui/console_view.h"
#include "update/window/app.h"

int main(int argc, char** argv) {
  std::string command_line;
  bool console = false, gui = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--console") == 0) { console = true; continue; }
    if (std::strcmp(argv[i], "--gui") == 0) { gui = true; continue; }
    if (!command_line.empty()) command_line += ' ';
    command_line += argv[i];
  }
  if (gui && !console) {
    // The windowed face is not part of this build yet; say so rather than start silently.
    std::fprintf(stderr, "TovinUpd: the windowed face is not available in this build; "
                         "running in the console.\n");
  }

  tovin::UpdateEnv env;
  env.command_line = command_line;
#ifdef TOVIN_HAVE_RELEASE_STEPS
  env.steps = tovin::ReleaseUpdateSteps();
#endif
  tovin::ConsoleView view(stdin, stdout);
  tovin::CM_App app(view, env);
  return app.Start();
}
