// Tovin7Start as a program, one process per launcher as users start it: the single-instance
// rules between processes and the registry setting.
#include "launcher_fixture.h"
#include "launcher_x11.h"

#include <X11/keysym.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace tovin {
namespace {

// Tovin7Start as a program, one process per launcher, as users start it.
class LauncherProgramTest : public LauncherTest {
 protected:
  // Writes a registry export holding only the general key, and points TOVIN_REGISTRY at it. The
  // AllowMultipleInstances line appears only when allow is non-empty, so an empty allow tests the
  // value being absent, not an empty value. Overwrite 1 replaces the path an earlier call set, and
  // every launcher forked afterwards inherits it.
  void SetRegistry(const std::string& allow) {
    const std::string file = dir_ + "/registry.reg";
    std::ofstream(file, std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\General]\r\n"
        << (allow.empty() ? "" : "\"AllowMultipleInstances\"=\"" + allow + "\"\r\n");
    setenv("TOVIN_REGISTRY", file.c_str(), 1);
  }
  // Forks and execs the built launcher from the test folder with the arguments one and two. A
  // child whose chdir or execl fails exits 127 at once, so a launcher that cannot start shows up
  // as a quick end instead of a hang. Each pid is recorded for TearDown.
  pid_t Launch() {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) == 0)
        execl(TOVIN7START, "Tovin7Start", "one", "two", static_cast<char*>(nullptr));
      _exit(127);
    }
    launchers_.push_back(pid);
    return pid;
  }
  // Polls with WNOHANG instead of blocking, so a launcher that never ends fails the test within
  // Eventually's limit instead of stalling it. A pid reaped here cannot be waited for again.
  bool Ended(pid_t pid) {
    return Eventually([&] { return waitpid(pid, nullptr, WNOHANG) == pid; });
  }
  // Sends SIGTERM to each recorded launcher and reaps it. kill fails for a pid that is already
  // gone, and that pid is then skipped. The launchers are ended before the base fixture's own
  // teardown runs.
  void TearDown() override {
    for (pid_t pid : launchers_)
      if (kill(pid, SIGTERM) == 0) waitpid(pid, nullptr, 0);
    LauncherTest::TearDown();
  }
  std::vector<pid_t> launchers_;
};

TEST_F(LauncherProgramTest, SecondLauncherRaisesTheFirstSplashAndStartsNothing) {
  SetRegistry("");
  // The stub opens no main window and lives for 8000 ms, so the first launcher keeps waiting with
  // its splash up while the second one runs.
  setenv("STUB_NO_WINDOW", "1", 1);
  setenv("STUB_LIFETIME_MS", "8000", 1);
  Launch();
  ASSERT_TRUE(Eventually([&] { return Count("start") == 1; }));
  // Something else on top, which the second launcher must move the splash above.
  Display* d = XOpenDisplay(nullptr);
  // The cover spans 1280 by 1024 from the origin and is mapped raised. XSync makes the server hold
  // it before the stacking is read.
  Window cover = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1280, 1024, 0, 0, 0);
  XStoreName(d, cover, "Cover");
  XMapRaised(d, cover);
  XSync(d, False);
  // Gives the class name of the first listed top-level window, or empty when there is none. The
  // cover has a name but no class, so the assertion below that top() is empty relies on list[0]
  // being the topmost window.
  auto top = [&] {
    std::vector<WindowInfo> list;
    windows_->TopLevelWindows(list);
    return list.empty() ? std::string() : list[0].class_name;
  };
  ASSERT_EQ(top(), "");
  // The second launcher must end on its own, start no second program, and leave the first
  // launcher's splash class above the cover.
  const pid_t second = Launch();
  EXPECT_TRUE(Ended(second));
  EXPECT_EQ(Count("start"), 1);
  EXPECT_EQ(top(), "KW_TOVINLOADER");
  XCloseDisplay(d);
}

TEST_F(LauncherProgramTest, AllowMultipleInstancesStartsASecondCopy) {
  static const struct {
    const char* allow;
    int starts;
  } cases[] = {{"Y", 2}, {"yes", 2}, {"No", 1}, {"", 1}};
  setenv("STUB_LIFETIME_MS", "6000", 1);
  for (const auto& c : cases) {
    SetRegistry(c.allow);
    // Removing the stubs' record makes each case's counts start from zero.
    unlink(record_.c_str());
    const pid_t first = Launch();
    ASSERT_TRUE(Ended(first)) << c.allow;  // ends once the stub's window is up
    ASSERT_EQ(Count("window"), 1) << c.allow;
    // The second launcher ends either way: after starting its own copy, or after finding the
    // first.
    EXPECT_TRUE(Ended(Launch())) << c.allow;
    EXPECT_EQ(Count("start"), c.starts) << "AllowMultipleInstances=" << c.allow;
    EXPECT_EQ(Line("start"), (std::vector<std::string>{"start", "one", "two"}));
    // Ends the stubs named in the record, then waits until no main window of that class is left,
    // so the next case's first launcher does not find this case's window.
    launcher_platform::EndStubs(ReadRecord(record_));
    ASSERT_TRUE(Eventually([&] {
      LauncherValues none;
      return !KW_GetAppPtr(none, *windows_, "Kelvora", "CM_MDISHELL");
    }));
  }
}

// Every message box that ends the launcher ends it with exit code 1 once confirmed, the
// box's text also on standard error; a started main program ends it with 0.
TEST_F(LauncherProgramTest, ExitCodeFollowsTheBoxThatEndedIt) {
  // An absent AllowMultipleInstances leaves each case to a single launcher.
  SetRegistry("");
  const std::string program = dir_ + "/Tovin7.EXE", err = dir_ + "/stderr";
  static const struct {
    const char* name;
    const char* content;  // null: no main program at all; "": the stub
    int code;
    const char* message;
  } cases[] = {
      {"missing", nullptr, 1, "The following Kelvora Tovin (CCMS) for Educators executable file"},
      {"not executable", "#!/bin/sh\n", 1, "WinExec Error: 5 - "},
      {"started", "", 0, nullptr},
  };
  Display* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no program file. Non-empty content is written as a script with mode
    // 0644, so it is present but not executable. Empty content links the stub, and null leaves the
    // file missing.
    unlink(program.c_str());
    if (c.content && *c.content) {
      std::ofstream(program) << c.content;
      chmod(program.c_str(), 0644);
    } else if (c.content) {
      ASSERT_EQ(symlink(STUB_MAIN_PROGRAM, program.c_str()), 0);
    }
    const pid_t pid = fork();
    if (pid == 0) {
      // Standard error goes to a file before exec, so the box text echoed there can be read back
      // afterwards. No arguments are passed this time.
      if (chdir(dir_.c_str()) == 0 && freopen(err.c_str(), "w", stderr))
        execl(TOVIN7START, "Tovin7Start", static_cast<char*>(nullptr));
      _exit(127);
    }
    launchers_.push_back(pid);
    if (c.message) {
      // Confirm the box with Return, as a user would.
      WindowId box = 0;
      // Waits for a top-level window of the message box class carrying the launcher's caption. If
      // several match, the last one listed is used.
      ASSERT_TRUE(Eventually([&] {
        std::vector<WindowInfo> list;
        windows_->TopLevelWindows(list);
        for (const WindowInfo& w : list)
          if (w.class_name == "TovinMessageBox" && w.title == kCaption) box = w.id;
        return box != 0;
      }));
      // The box must ask the window manager for the same caption-and-close decorations as the
      // splash.
      EXPECT_EQ(MotifHints(d, Window(box)), kCaptionAndCloseOnly);
      // Zero-filling the event leaves every field not set below, such as state and time, at zero.
      // The Return release is sent straight to the box with propagation on.
      XEvent key = {};
      key.xkey.type = KeyRelease;
      key.xkey.display = d;
      key.xkey.window = Window(box);
      key.xkey.root = DefaultRootWindow(d);
      key.xkey.same_screen = True;
      key.xkey.keycode = XKeysymToKeycode(d, XK_Return);
      XSendEvent(d, Window(box), True, KeyReleaseMask, &key);
      XFlush(d);
    }
    int status = -1;
    ASSERT_TRUE(Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    // This pid has been reaped, so it leaves launchers_. Otherwise TearDown would signal a pid
    // that may since belong to another process.
    launchers_.pop_back();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code);
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A box's text must appear on standard error after the program-name prefix. A started program
    // must leave standard error empty.
    if (c.message)
      EXPECT_NE(text.find(std::string("Tovin7Start: ") + c.message), std::string::npos) << text;
    else EXPECT_EQ(text, "");
    launcher_platform::EndStubs(ReadRecord(record_));
  }
  XCloseDisplay(d);
}

}  // namespace
}  // namespace tovin
