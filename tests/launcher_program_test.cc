// Tovin7Start as a program, one process per launcher as users start it: the single-instance
// rules between processes and the registry setting.
#include "launcher_fixture.h"

namespace tovin {
namespace {

// Tovin7Start as a program, one process per launcher, as users start it.
class LauncherProgramTest : public LauncherTest {
 protected:
  void SetRegistry(const std::string& allow) {
    const std::string file = dir_ + "/registry.reg";
    std::ofstream(file, std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\General]\r\n"
        << (allow.empty() ? "" : "\"AllowMultipleInstances\"=\"" + allow + "\"\r\n");
    setenv("TOVIN_REGISTRY", file.c_str(), 1);
  }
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
  bool Ended(pid_t pid) {
    return Eventually([&] { return waitpid(pid, nullptr, WNOHANG) == pid; });
  }
  void TearDown() override {
    for (pid_t pid : launchers_)
      if (kill(pid, SIGTERM) == 0) waitpid(pid, nullptr, 0);
    LauncherTest::TearDown();
  }
  std::vector<pid_t> launchers_;
};

TEST_F(LauncherProgramTest, SecondLauncherRaisesTheFirstSplashAndStartsNothing) {
  SetRegistry("");
  setenv("STUB_NO_WINDOW", "1", 1);
  setenv("STUB_LIFETIME_MS", "8000", 1);
  Launch();
  ASSERT_TRUE(Eventually([&] { return Count("start") == 1; }));
  // Something else on top, which the second launcher must move the splash above.
  Display* d = XOpenDisplay(nullptr);
  Window cover = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1280, 1024, 0, 0, 0);
  XStoreName(d, cover, "Cover");
  XMapRaised(d, cover);
  XSync(d, False);
  auto top = [&] {
    std::vector<WindowInfo> list;
    windows_->TopLevelWindows(list);
    return list.empty() ? std::string() : list[0].class_name;
  };
  ASSERT_EQ(top(), "");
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
    unlink(record_.c_str());
    const pid_t first = Launch();
    ASSERT_TRUE(Ended(first)) << c.allow;  // ends once the stub's window is up
    ASSERT_EQ(Count("window"), 1) << c.allow;
    EXPECT_TRUE(Ended(Launch())) << c.allow;
    EXPECT_EQ(Count("start"), c.starts) << "AllowMultipleInstances=" << c.allow;
    EXPECT_EQ(Line("start"), (std::vector<std::string>{"start", "one", "two"}));
    for (pid_t pid : Pids()) kill(pid, SIGTERM);
    ASSERT_TRUE(Eventually([&] {
      LauncherValues none;
      return !KW_GetAppPtr(none, *windows_, "Kelvora", "CM_MDISHELL");
    }));
  }
}

}  // namespace
}  // namespace tovin
