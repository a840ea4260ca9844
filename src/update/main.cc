// TovinUpd: the data update program. Opens the window when a display can be opened and the
// console otherwise ("--console" / "--gui" choose); "AUTO" as the last operand starts the
// run by itself. Around the run: "--info", "--check", "--result-json", "--yes" and the log
// "TovinUpd.log" in the data path. Both TovinUpd and its window program TovinUpdWindow are
// built from this file; face_launch.h says how the one reaches the other.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/fs.h"
#include "platform/stop_signals.h"
#include "shared/cli_options.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/face_launch.h"
#include "update/operator.h"
#include "update/run_log.h"
#include "update/text_box.h"
#include "update/ui/console_view.h"
#include "update/ui/logging_view.h"
#include "update/ui/window_face.h"
#include "update/window/app.h"

namespace {

const tovin::CliUsage kUsage = {
    "TovinUpd",
    "TovinUpd [--console | --gui] [--yes] [--result-json FILE] [AUTO]\n"
    "TovinUpd --info [--json]\n"
    "TovinUpd --check [--json]\n"
    "TovinUpd --version",
#ifdef _WIN32
    "Updates the data of the installation that the registry names (HKEY_LOCAL_MACHINE\\\n"
    "SOFTWARE\\Kelvora Software\\Tovin, or the file in TOVIN_REGISTRY) to release 7.04.\n"
    "AUTO as the last word starts the update without waiting for \"Update Data\".\n"
    "In cmd and scripts, TovinUpd (TovinUpd.com) runs TovinUpd.exe and waits for it.\n"
    "\n"
    "Every run appends to TovinUpd.log in the installation's data path (--info shows\n"
    "the data path). Closing the console, logging off, and Ctrl-C when the answers\n"
    "come from a pipe stop the run after the data folder in progress; in the console\n"
    "Ctrl-C asks, as Cancel does.\n"
#else
    "Updates the data of the installation that the registry names (the file in\n"
    "TOVIN_REGISTRY, else /etc/tovin/registry.reg) to release 7.04. AUTO as the last\n"
    "word starts the update without waiting for \"Update Data\".\n"
    "\n"
    "Every run appends to TovinUpd.log in the installation's data path (--info shows\n"
    "the data path). SIGTERM and SIGHUP, and SIGINT (Ctrl-C) when nobody can be\n"
    "asked in the terminal (no terminal, or the window is the face), stop the run\n"
    "after the data folder in progress; with the window at rest they close it.\n"
#endif
    "\n"
    "Exit codes: 0 the data-folder phase ran without a cancel (--check: a run would\n"
    "update every data folder); 1 otherwise; 2 a command line that cannot be used."};

const std::vector<tovin::CliOption> kOptions = {
    {"console", nullptr, "run in this terminal, without a window"},
    {"gui", nullptr, "open the window (exit code 1 when there is no display)"},
    {"info", nullptr, "show the installation: paths, versions, folders, records"},
    {"check", nullptr, "run every check of an update without changing anything"},
    {"json", nullptr, "with --info or --check: one JSON object on stdout"},
    {"result-json", "FILE", "write the result list and the exit code to FILE as JSON"},
    {"yes", nullptr, "Yes to every Yes/No question, not to the override code"},
    {"version", nullptr, "show the release and the build, then exit"},
};

// Windows, started from a shortcut: no console, and nobody reads the standard streams.
bool g_no_console = false;

// What the program has to say before or instead of a run: on standard output (code 0) or
// standard error, or in a message box when nobody reads them. Returns code.
int Tell(const std::string& text, int code) {
  if (!g_no_console) {
    std::fputs(text.c_str(), code == 0 ? stdout : stderr);
    return code;
  }
  std::string shown = text;
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  tovin::ShowTextBox(tovin::kUpdateCaption, shown, code != 0);
  return code;
}

// A command line that cannot be used. In a box there is no "--help" to try: the usage follows.
int Refuse(const std::string& text) {
  if (g_no_console) return Tell(text + "\n\n" + tovin::UsageText(kUsage, kOptions), 2);
  return Tell("TovinUpd: " + text + "\nTry 'TovinUpd --help' for more information.\n", 2);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tovin;
  // Windows: before anything is written (help, a refusal, the console commands' output).
  AttachStartingConsole();
  g_no_console = !StandardStreamsReachSomeone();
  // The command line as given, for the window program (the parser reorders argv).
  const std::vector<char*> given(argv, argv + argc + 1);
  CliArgs args;
  std::string said;
  const int parsed = ParseCommandLine(argc, argv, kUsage, kOptions, args, said);
  if (parsed == 0) return Tell(said, 0);
  if (parsed > 0) {
    if (!g_no_console) return Tell(said, parsed);
    // The error without its "Try --help", and the usage after it.
    return Tell(said.substr(0, said.find('\n')) + "\n\n" + UsageText(kUsage, kOptions), parsed);
  }

  if (args.Has("version"))
    return Tell(
        "TovinUpd " + KW_FmtVersionNumberAsString(kThisRelease) + " (build " + kBuildDate + ")\n",
        0);
  const bool info = args.Has("info"), check = args.Has("check");
  if (info && check) return Refuse("--info and --check cannot be given together");
  if (args.Has("json") && !info && !check) return Refuse("--json goes with --info or --check");
  if (args.Has("console") && args.Has("gui")) return Refuse("choose one of --console and --gui");
  if ((info || check) && (args.Has("console") || args.Has("gui") || args.Has("yes") ||
                          args.Has("result-json") || !args.operands.empty()))
    return Refuse(std::string(info ? "--info" : "--check") +
                  " takes no other option than --json, and no operand");

  const std::string result_json = args.Value("result-json");
  if (args.Has("result-json")) {
    struct stat st {};
#ifdef _WIN32
    const size_t slash = result_json.find_last_of("/\\");
#else
    const size_t slash = result_json.rfind('/');
#endif
    const std::string folder = slash == std::string::npos ? "" : result_json.substr(0, slash + 1);
    if (result_json.empty() ||
        (!folder.empty() && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))))
      return Refuse("--result-json: the folder of '" + result_json + "' does not exist");
  }

  // The console commands need a console to write to, or a file or pipe.
  if (g_no_console && (info || check || args.Has("console"))) {
    const std::string what = info ? "--info" : check ? "--check" : "--console";
    return Tell(
        what +
            (info || check ? " writes its report to a console" : " runs the update in a console") +
            ", and TovinUpd was started without one.\n\nType TovinUpd " + what +
            " in a Command Prompt (cmd)" +
            (info || check ? "." : ", or start TovinUpd without --console for its window."),
        2);
  }

  if (info || check) {
    OperatorEnv env;
    env.out_columns = TerminalColumns(stdout);
    env.err_columns = TerminalColumns(stderr);
    return (info ? RunInfo : RunCheck)(env, args.Has("json"), stdout, stderr);
  }

  // First, before the run has a log, signals or a lock: TovinUpd may become its window
  // program here, which does all of that once itself.
  std::unique_ptr<WindowFace> face;
  if (!args.Has("console")) {
    std::string why;
    face = OpenWindowFace(given.data(), args.Has("gui"), why);
    if (!face && args.Has("gui")) return Tell("TovinUpd: cannot open the window: " + why + "\n", 1);
    if (!face && !why.empty())
      std::fprintf(stderr, "TovinUpd: no window: %s; the update runs in this terminal.\n",
                   why.c_str());
  }

  std::string command_line;
  for (const std::string& word : args.operands)
    command_line += (command_line.empty() ? "" : " ") + word;

  // Ctrl-C is the console's close box; where nobody answers in the terminal (none, or the
  // window is the face) it is a stop request, never an end in the middle of a table.
  InstallStopSignals(face || !IsTerminal(stdin));

  std::unique_ptr<ConsoleView> console;
  if (!face) console = std::make_unique<ConsoleView>(stdin, stdout, -1, stderr);
  UpdateView& base = face ? face->View() : static_cast<UpdateView&>(*console);

  RunLog log;
  if (console) console->SetLogPath([&log] { return log.Path(); });
  std::unique_ptr<AnswerYesView> yes;
  if (args.Has("yes")) yes = std::make_unique<AnswerYesView>(base, &log);
  LoggingView view(yes ? static_cast<UpdateView&>(*yes) : base, log);

  UpdateEnv env;
  env.command_line = command_line;
  env.log = &log;
  CM_App app(view, env, face ? &face->Windows() : nullptr);
  const int code = app.Start();
  log.Line("Exit code " + std::to_string(code) + ".");

  if (!result_json.empty()) {
    // Why there are no rows, when there are none and the run did not end well.
    std::string message = view.LastRefusal();
    if (app.OtherCopyFound()) message = "Another copy of the update program is running.";
    else if (message.empty() && code != 0 && app.StatusRows().empty())
      message = "The update program was closed without an update run.";
    std::string error;
    if (!WriteResultJson(*FileSystem::Default(), result_json, app.StatusRows(), code, message,
                         error))
      std::fprintf(stderr, "TovinUpd: cannot write %s: %s\n", result_json.c_str(), error.c_str());
  }
  return code;
}
