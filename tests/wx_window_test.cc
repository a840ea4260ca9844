// The update window as a user drives it: the real TovinUpd over a generated installation,
// keys sent as X events with xdotool, windows found by title in the display's window list,
// stop requests sent as real signals. The driver (wx_update_driver) stands in only where a
// case needs a data folder that takes seconds without hundreds of MB of data. Needs the
// suite's Xvfb (label x11).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/winsys.h"
#include "shared/date.h"
#include "update/versions/override_code.h"

// Last: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

const char kMain[] = "^Kelvora Tovin \\(CCMS\\) Data Update$";
const char kList[] = "^Kelvora Tovin Update Status$";
const char kCode[] = "^Special Override Code$";
const char kProgram[] = "src/update/TovinUpd";
const char kDriver[] = "tests/wx_update_driver";

std::string Bin(const std::string& rel) {
  const char* b = std::getenv("TOVIN_TEST_BINDIR");
  return std::string(b ? b : ".") + "/" + rel;
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// Window ids whose title matches the pattern, oldest first.
std::vector<std::string> Windows(const std::string& pattern) {
  std::istringstream in(Shell("xdotool search --name '" + pattern + "' 2>/dev/null"));
  std::vector<std::string> ids;
  for (std::string id; in >> id;) ids.push_back(id);
  return ids;
}

bool WaitCount(const std::string& pattern, size_t count, std::chrono::milliseconds limit = 20s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (Windows(pattern).size() == count) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// The titles on the display, for failure messages.
std::string Titles() {
  return Shell(
      "for w in $(xdotool search --name . 2>/dev/null); do xdotool getwindowname $w; "
      "done | tr '\\n' '|'");
}

// Focuses the newest window of the pattern (there is no window manager) and types keys.
void Keys(const std::string& pattern, const std::string& keys) {
  std::vector<std::string> ids = Windows(pattern);
  ASSERT_FALSE(ids.empty()) << pattern;
  Shell("xdotool windowfocus --sync " + ids.back() + " " + keys);
}

// The window a window belongs to (WM_TRANSIENT_FOR), as a decimal id; "" when none.
std::string Owner(const std::string& id) {
  std::string out = Shell("xprop -id " + id + " WM_TRANSIENT_FOR 2>/dev/null");
  size_t hex = out.find("0x");
  return hex == std::string::npos ? "" : std::to_string(std::stoull(out.substr(hex), nullptr, 16));
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "run under scripts/with-display.sh";
    char tmpl[] = "/tmp/wx_window_test.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    // Nothing of an earlier case may be on the display.
    ASSERT_TRUE(WaitCount(kMain, 0, 5s));
  }
  void TearDown() override {
    for (pid_t p : pids_) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    Shell("rm -rf '" + dir_ + "'");
  }
  void MakeInstall(int folders, int records = 300) {
    ASSERT_EQ("", Shell(Bin("tools/tovin-mkinstall") + " '" + dir_ + "' --folders " +
                        std::to_string(folders) + " --records " + std::to_string(records) +
                        " --seed 7 >/dev/null 2>&1 || echo failed"));
  }
  // Starts TovinUpd (or the driver) over the installation; its output goes to out.txt, its
  // input is empty or (tty) a terminal nobody types in.
  pid_t Start(std::vector<std::string> args, const char* program = kProgram, bool tty = false) {
    pid_t pid = fork();
    if (pid == 0) {
      setenv("TOVIN_REGISTRY", (dir_ + "/registry.reg").c_str(), 1);
      FILE* out = std::fopen((dir_ + "/out.txt").c_str(), "a");
      if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
      }
      int in = open("/dev/null", O_RDONLY);
      if (tty) {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
          in = open(ptsname(master), O_RDWR | O_NOCTTY);
      }
      if (in >= 0) dup2(in, 0);
      std::string exe = Bin(program);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    pids_.push_back(pid);
    return pid;
  }
  // The exit code, or -1 when the process did not end in time.
  int Wait(pid_t pid, std::chrono::milliseconds limit = 30s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pids_.erase(std::find(pids_.begin(), pids_.end(), pid));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  std::string FileText(const std::string& rel) {
    std::ifstream in(dir_ + "/" + rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Closes the result list with a key and returns its height in pixels.
  int ListHeight() {
    std::vector<std::string> ids = Windows(kList);
    if (ids.empty()) return -1;
    std::string geo = Shell("xdotool getwindowgeometry " + ids.back());
    size_t x = geo.rfind('x');
    return x == std::string::npos ? -1 : std::atoi(geo.c_str() + x + 1);
  }

  // Starts a run whose first data folder takes 2.5 s and presses Escape in it, which asks the
  // cancel question. The driver's slow folder: real folders that slow need hundreds of MB.
  pid_t AskToCancelInTheFirstFolder() {
    pid_t p = Start({"--slow-folder-ms", "2500", "AUTO"}, kDriver);
    if (WaitCount(kMain, 1)) {
      std::this_thread::sleep_for(1500ms);
      Keys(kMain, "key Escape");
      WaitCount(kMain, 2);
    }
    return p;
  }
  nlohmann::json ResultJson() {
    nlohmann::json j = nlohmann::json::parse(FileText("result.json"), nullptr, false);
    return j.is_discarded() ? nlohmann::json::object() : j;
  }
  // The run's log (TovinUpd.log in the data path).
  std::string Log() { return Shell("cat $(find '" + dir_ + "' -name TovinUpd.log) 2>/dev/null"); }
  // What an interrupted run would leave, as "TovinUpd --info" finds it.
  std::string Leftovers() {
    nlohmann::json info = nlohmann::json::parse(
        Shell("TOVIN_REGISTRY='" + dir_ + "/registry.reg' " + Bin(kProgram) + " --info --json"),
        nullptr, false);
    if (!info.is_object()) return "no --info";
    std::string found;
    for (const auto& f : info["folders"])
      if (!f["leftovers"].empty()) found += f["leftovers"].dump();
    if (!info["system_leftovers"].empty()) found += info["system_leftovers"].dump();
    return found;
  }
  // Rewrites the system folder's version table with the tools, as a later release would
  // have left it: a version above this release asks for the override code.
  void SetSystemVersion(const std::string& version) {
    const std::string table = dir_ + "/Dat/System/Version.adt";
    const std::string tool = Bin("tools/tovin-table");
    nlohmann::json info =
        nlohmann::json::parse(Shell(tool + " info --json '" + table + "'"), nullptr, false);
    nlohmann::json record =
        nlohmann::json::parse(Shell(tool + " dump '" + table + "' | head -n 1"), nullptr, false);
    ASSERT_TRUE(info.is_object() && record.is_object());
    std::string fields;
    for (const auto& f : info["fields"])
      fields += (fields.empty() ? "" : ";") + f[0].get<std::string>() + "," +
                f[1].get<std::string>() + "," + std::to_string(f[2].get<int>()) + "," +
                std::to_string(f[3].get<int>());
    record["Ve_VerNum"] = version;
    std::ofstream(dir_ + "/version.jsonl") << record.dump() << "\n";
    ASSERT_EQ(
        "", Shell("rm '" + table + "' && " + tool + " create '" + table + "' '" + fields + "' && " +
                  tool + " append '" + table + "' < '" + dir_ + "/version.jsonl' || echo failed"));
  }
  // Runs TovinUpd in the console over the installation, for a first update.
  void UpdateInConsole() {
    ASSERT_EQ("0\n", Shell("TOVIN_REGISTRY='" + dir_ + "/registry.reg' " + Bin(kProgram) +
                           " --console AUTO </dev/null >/dev/null 2>&1; echo $?"));
  }

  std::string dir_;
  std::vector<pid_t> pids_;
};

TEST_F(WindowTest, AutoRunEndsWithTheResultListAndExitCodeZero) {
  MakeInstall(2);
  // No --gui: with a display the window is the face.
  pid_t p = Start({"--result-json", dir_ + "/result.json", "AUTO"});
  ASSERT_TRUE(WaitCount(kList, 1)) << Titles();
  EXPECT_EQ(1u, Windows(kMain).size());  // the list sits over the main window
  Keys(kList, "key Return");
  EXPECT_EQ(0, Wait(p));
  EXPECT_TRUE(WaitCount(kMain, 0, 2s));
  nlohmann::json j = ResultJson();
  EXPECT_EQ(0, j.value("exit_code", -1));
  ASSERT_EQ(2u, j["folders"].size()) << j.dump();
  for (const auto& f : j["folders"]) EXPECT_TRUE(f.value("updated", false)) << f.dump();
  EXPECT_EQ("", FileText("out.txt")) << "the window's run writes nothing to the terminal";
}

TEST_F(WindowTest, EnterPressesUpdateDataAndEscapeClosesTheList) {
  MakeInstall(1);
  pid_t p = Start({"--gui"});
  ASSERT_TRUE(WaitCount(kMain, 1));
  std::this_thread::sleep_for(700ms);  // no timer without AUTO: nothing starts by itself
  EXPECT_EQ(0u, Windows(kList).size());
  Keys(kMain, "key Return");
  ASSERT_TRUE(WaitCount(kList, 1));
  Keys(kList, "key Escape");
  EXPECT_EQ(0, Wait(p));
}

TEST_F(WindowTest, EscapeDuringTheFoldersAsksAndYesCancelsTheLaterFolders) {
  MakeInstall(3);
  const std::string third = FileText("Dat/Scheme03/ActualTs.adt");
  ASSERT_FALSE(third.empty());
  pid_t p = AskToCancelInTheFirstFolder();
  ASSERT_EQ(2u, Windows(kMain).size()) << "the cancel question";
  EXPECT_EQ(Windows(kMain).front(), Owner(Windows(kMain).back()));
  Keys(kMain, "key alt+y");
  ASSERT_TRUE(WaitCount(kList, 1));
  const int with_warning = ListHeight();
  Keys(kList, "key Return");
  EXPECT_EQ(1, Wait(p));
  EXPECT_EQ(third, FileText("Dat/Scheme03/ActualTs.adt")) << "a later folder was converted";

  // The same run with nothing to list: the band is gone and the list 38 pixels lower.
  Shell("rm -rf '" + dir_ + "'/*");
  MakeInstall(1);
  std::remove((dir_ + "/Dat/Scheme01/Family.adt").c_str());
  p = Start({"AUTO"});
  ASSERT_TRUE(WaitCount(kList, 1));
  EXPECT_EQ(with_warning - 38, ListHeight());
  Keys(kList, "key Return");
  EXPECT_EQ(0, Wait(p));
}

TEST_F(WindowTest, NoToTheCancelQuestionLetsTheRunComplete) {
  MakeInstall(2);
  const std::string second = FileText("Dat/Scheme02/ActualTs.adt");
  pid_t p = AskToCancelInTheFirstFolder();
  ASSERT_EQ(2u, Windows(kMain).size()) << "the cancel question";
  Keys(kMain, "key Return");  // "No" is the default button
  ASSERT_TRUE(WaitCount(kMain, 1));
  ASSERT_TRUE(WaitCount(kList, 1));
  Keys(kList, "key Return");
  EXPECT_EQ(0, Wait(p));
  EXPECT_NE(second, FileText("Dat/Scheme02/ActualTs.adt"));
}

TEST_F(WindowTest, OverrideCodeDialogStaysOpenAfterAWrongCode) {
  MakeInstall(1);
  SetSystemVersion("7.10");
  pid_t p = Start({"AUTO"});
  ASSERT_TRUE(WaitCount(kMain, 2)) << "the later-version notice";
  Keys(kMain, "key Return");
  ASSERT_TRUE(WaitCount(kCode, 1));
  Keys(kCode, "type --delay 20 WRONGX1");
  Keys(kCode, "key Return");
  ASSERT_TRUE(WaitCount(kCode, 2)) << "the invalid-code box, over the dialog";
  std::vector<std::string> code_windows = Windows(kCode);
  EXPECT_EQ(code_windows.front(), Owner(code_windows.back())) << "the box belongs to the dialog";
  EXPECT_EQ(Windows(kMain).front(), Owner(code_windows.front()));
  Keys(kCode, "key Return");
  ASSERT_TRUE(WaitCount(kCode, 1)) << "the dialog stays open";
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  const std::string code = tovin::KW_OverrideCode(
      tovin::Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
  // The wrong code is all selected, so typing replaces it.
  Keys(kCode, "type --delay 20 " + code);
  Keys(kCode, "key Return");
  ASSERT_TRUE(WaitCount(kList, 1));
  Keys(kList, "key Return");
  EXPECT_EQ(0, Wait(p));
}

// A run refused at a check leaves the window as it was before the run: "Update Data" is
// enabled and the default button again, so Enter tries once more. The question is refused by
// its default button and by Escape alike: a box without Cancel must never take Escape for its
// first button, Yes.
TEST_F(WindowTest, ARefusedRunLeavesUpdateDataReadyForAnotherTry) {
  for (const char* answer : {"key Return", "key Escape"}) {
    SCOPED_TRACE(answer);
    Shell("rm -rf '" + dir_ + "'/*");
    MakeInstall(1);
    UpdateInConsole();
    const std::string version = FileText("Dat/System/Version.adt");
    pid_t p = Start({"--gui", "AUTO"});
    ASSERT_TRUE(WaitCount(kMain, 2)) << "the question about the installed version";
    Keys(kMain, answer);
    auto end = std::chrono::steady_clock::now() + 10s;
    while (Log().find("Update run ended without the data folders") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(20ms);
    EXPECT_NE(std::string::npos, Log().find("Answer: No")) << Log();
    EXPECT_EQ(version, FileText("Dat/System/Version.adt")) << "the system folder was rebuilt";
    ASSERT_TRUE(WaitCount(kMain, 2)) << "the box of the refused run";
    Keys(kMain, "key Return");  // OK
    ASSERT_TRUE(WaitCount(kMain, 1));
    Keys(kMain, "key Return");  // "Update Data"
    ASSERT_TRUE(WaitCount(kMain, 2)) << "the question once more; the window: " << Titles();
    Keys(kMain, "key alt+y");
    ASSERT_TRUE(WaitCount(kList, 1));
    Keys(kList, "key Return");
    EXPECT_EQ(0, Wait(p));
  }
}

TEST_F(WindowTest, SecondCopyBringsTheFirstForwardAndEndsWithoutAWindow) {
  MakeInstall(1);
  pid_t first = Start({"--gui"});
  ASSERT_TRUE(WaitCount(kMain, 1));
  const std::string first_window = Windows(kMain)[0];
  // Another window over it, as when the user has moved on.
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(nullptr, x);
  Window cover = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1280, 1024, 0, 0, 0);
  XMapRaised(x, cover);
  XSync(x, False);
  pid_t second = Start({"--gui", "--result-json", dir_ + "/result.json", "AUTO"});
  EXPECT_EQ(1, Wait(second, 20s));
  EXPECT_EQ(1, ResultJson().value("exit_code", -1));
  EXPECT_EQ("Another copy of the update program is running.", ResultJson().value("message", ""));
  EXPECT_EQ(std::vector<std::string>{first_window}, Windows(kMain));
  // Raised: from the bottom of the stack to the top.
  std::string message;
  std::unique_ptr<tovin::WindowSystem> ws = tovin::OpenX11WindowSystem(nullptr, message);
  ASSERT_TRUE(ws) << message;
  std::vector<tovin::WindowInfo> stack;
  ASSERT_TRUE(ws->TopLevelWindows(stack));
  ASSERT_FALSE(stack.empty());
  EXPECT_EQ(std::stoull(first_window), stack.front().id);
  XDestroyWindow(x, cover);
  XCloseDisplay(x);
  Keys(kMain, "key Escape");  // idle: Cancel closes the window
  EXPECT_EQ(1, Wait(first));
}

// Which face without a window: "--gui" refuses with the cause, no option falls back to the
// console (which cancels at the end of its input).
TEST_F(WindowTest, WithoutADisplayGuiRefusesAndTheDefaultIsTheConsole) {
  MakeInstall(1);
  struct Case {
    const char* display;  // nullptr: unset
    const char* option;
    const char* expect;  // in the output
  } cases[] = {
      {nullptr, "--gui", "TovinUpd: cannot open the window"},
      {":9876", "--gui", "TovinUpd: cannot open the window"},
      {nullptr, "", "Kelvora Tovin (CCMS) Data Update\n================================"},
      {":9876", "", "Kelvora Tovin (CCMS) Data Update\n================================"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display ? c.display : "(unset)") + " " + c.option);
    const std::string env = c.display ? std::string("DISPLAY=") + c.display : "-u DISPLAY";
    const std::string out =
        Shell("env " + env + " TOVIN_REGISTRY='" + dir_ + "/registry.reg' " + Bin(kProgram) + " " +
              c.option + " </dev/null 2>&1; echo \"exit $?\"");
    EXPECT_NE(std::string::npos, out.find(c.expect)) << out;
    EXPECT_NE(std::string::npos, out.find("exit 1")) << out;
  }
  EXPECT_EQ(0u, Windows(kMain).size());
}

// A comment too long for the fixed dialog is read whole in its row's tooltip, wrapped at
// blanks; the tooltip follows the row under the real pointer and is gone over no row. The
// driver fails the first folder with the comment and reports what the list shows. Each
// point is chosen off the tooltip of the point before: a pointer on it leaves the list.
TEST_F(WindowTest, ARowsTooltipShowsItsWholeCommentWrapped) {
  MakeInstall(2, 50);
  std::string comment = "Unable to rebuild the family table of the Caf\xE9 scheme:";
  while (comment.size() < 300) comment += " the disk reported an error while the copy was written";
  std::string shown = comment;  // as the screen has it: code page 1252 to UTF-8
  shown.replace(shown.find('\xE9'), 1, "\xC3\xA9");
  pid_t p = Start({"--fail-first-folder", comment, "--list-probe", dir_ + "/probe.json", "AUTO"},
                  kDriver);
  ASSERT_TRUE(WaitCount(kList, 1)) << Titles() << FileText("out.txt");
  auto probe = [this] {
    nlohmann::json j = nlohmann::json::parse(FileText("probe.json"), nullptr, false);
    return j.is_object() ? j : nlohmann::json::object();
  };
  auto end = std::chrono::steady_clock::now() + 5s;
  while (probe()["rows"].size() != 2 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  const nlohmann::json shape = probe();
  ASSERT_EQ(2u, shape["rows"].size()) << shape.dump();
  const int left = shape["list"][0].get<int>() + 20;
  auto middle = [&](int row) {
    return shape["rows"][row][1].get<int>() + shape["rows"][row][3].get<int>() / 2;
  };
  // Moves the pointer and waits (a while) for a tip that passes want; returns the last tip.
  // A hand on the mouse sends a stream of motions; after one jump the window may see only
  // the next motion, so each jump ends with a second, a pixel apart.
  auto tip_at = [&](int x, int y, const std::function<bool(const std::string&)>& want) {
    Shell("xdotool mousemove " + std::to_string(x + 1) + " " + std::to_string(y) +
          " sleep 0.05 mousemove " + std::to_string(x) + " " + std::to_string(y));
    std::string tip;
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms)) {
      tip = probe().value("tip", "?");
      if (want(tip)) break;
    }
    return tip;
  };
  auto none = [](const std::string& tip) { return tip.empty(); };

  std::string tip = tip_at(left, middle(0), [](const std::string& t) { return !t.empty(); });
  std::string joined = tip;
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  EXPECT_EQ(shown, joined) << "the whole comment, broken only at blanks";
  std::istringstream lines(tip);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_LE(line.size(), 80u) << "not wrapped: " << line;
  EXPECT_GE(count, 3) << tip;

  // Below the rows, right of the first row's tooltip.
  const int below = shape["rows"][1][1].get<int>() + shape["rows"][1][3].get<int>() + 8;
  const int right = shape["list"][0].get<int>() + shape["list"][2].get<int>() - 40;
  EXPECT_EQ("", tip_at(right, below, none)) << "over no row";
  EXPECT_EQ("Data successfully updated.",
            tip_at(left, middle(1), [](const std::string& t) { return !t.empty(); }));
  EXPECT_EQ("", tip_at(left, shape["rows"][0][1].get<int>() - 6, none)) << "over the header";
  Keys(kList, "key Return");
  EXPECT_EQ(0, Wait(p));
}

// An unattended re-run: the question about the installed version is answered by --yes and
// never shown; the first window after the main one is the result list.
TEST_F(WindowTest, YesAnswersTheQuestionsWithoutABox) {
  MakeInstall(1);
  UpdateInConsole();
  pid_t p = Start({"--gui", "--yes", "--result-json", dir_ + "/result.json", "AUTO"});
  auto end = std::chrono::steady_clock::now() + 20s;
  while (Windows(kList).empty() && std::chrono::steady_clock::now() < end) {
    ASSERT_LE(Windows(kMain).size(), 1u) << "a box was shown";
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(1u, Windows(kList).size()) << Titles() << FileText("out.txt") << Log();
  Keys(kList, "key Return");
  EXPECT_EQ(0, Wait(p));
  EXPECT_EQ(0, ResultJson().value("exit_code", -1));
  const std::string log = Log();
  EXPECT_NE(std::string::npos, log.find("Version 7.04 has already been installed.")) << log;
  EXPECT_NE(std::string::npos, log.find("Answered Yes by --yes.")) << log;
  EXPECT_NE(std::string::npos, log.find("Exit code 0.")) << log;
}

// Stop requests as real signals to the real program: at idle and in a box the window closes
// as by its close box (exit code 1), nothing more is shown and nothing is left over.
TEST_F(WindowTest, StopSignalAtIdleOrInABoxEndsTheProgram) {
  MakeInstall(1);
  // Ctrl-C in the terminal that started the window as well: nobody answers there.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    pid_t p = Start({"--gui"}, kProgram, /*tty=*/true);
    ASSERT_TRUE(WaitCount(kMain, 1)) << FileText("out.txt");
    std::this_thread::sleep_for(300ms);
    kill(p, sig);
    EXPECT_EQ(1, Wait(p, 5s));
    EXPECT_TRUE(WaitCount(kMain, 0, 2s));
  }
  // The question about an installed version, open when the signal comes: answered No, and
  // the "Update cancelled!" box that follows is not shown.
  UpdateInConsole();
  pid_t p = Start({"--gui", "--result-json", dir_ + "/result.json", "AUTO"});
  ASSERT_TRUE(WaitCount(kMain, 2)) << "the question" << FileText("out.txt") << Log();
  kill(p, SIGTERM);
  EXPECT_EQ(1, Wait(p, 5s));
  EXPECT_EQ(0u, Windows(kMain).size()) << Titles();
  EXPECT_EQ(1, ResultJson().value("exit_code", -1));
  EXPECT_EQ("", Leftovers());
  const std::string log = Log();
  EXPECT_NE(std::string::npos, log.rfind("Answer: No")) << log;
}

// A stop request during the folders is a confirmed cancel without a question: the folder in
// progress finishes, the later ones are cancelled, and the program ends without the result
// list (nobody is there to close it). Folders big enough to take seconds each.
TEST_F(WindowTest, StopSignalDuringTheFoldersCancelsTheLaterOnes) {
  MakeInstall(2, 120000);
  const std::string second = FileText("Dat/Scheme02/ActualTs.adt");
  pid_t p = Start({"--result-json", dir_ + "/result.json", "AUTO"});
  auto end = std::chrono::steady_clock::now() + 20s;
  while (Log().find("  check CheckDiskSpace: passed") == std::string::npos &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  ASSERT_EQ(1u, Windows(kMain).size()) << "in the first folder";
  kill(p, SIGTERM);
  int code = -1;
  for (end = std::chrono::steady_clock::now() + 30s;
       code < 0 && std::chrono::steady_clock::now() < end;) {
    EXPECT_LE(Windows(kMain).size(), 1u) << "a box was shown";
    EXPECT_EQ(0u, Windows(kList).size()) << "the result list was shown";
    code = Wait(p, 20ms);
  }
  EXPECT_EQ(1, code);
  nlohmann::json j = ResultJson();
  EXPECT_EQ(1, j.value("exit_code", -1));
  ASSERT_EQ(2u, j["folders"].size()) << j.dump();
  EXPECT_TRUE(j["folders"][0].value("updated", false)) << j.dump();
  EXPECT_FALSE(j["folders"][1].value("updated", true)) << j.dump();
  EXPECT_EQ(second, FileText("Dat/Scheme02/ActualTs.adt"));
  EXPECT_NE(std::string::npos, Log().find("Stop requested (SIGTERM)")) << Log();
  EXPECT_EQ("", Leftovers());
}

}  // namespace
