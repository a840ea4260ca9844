// The launcher tests' fixture on either platform: a temporary program folder whose
// "Tovin7.EXE" is the stub main program, the display's services, recorded message boxes,
// and readers of what the stub recorded. What differs between X11 and Windows is behind
// launcher_platform (launcher_fixture_x11.cc, launcher_fixture_win32.cc), so the cases of
// launcher_test.cc run on both.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/cmdline.h"
#include "launcher/splash.h"
#include "launcher/start.h"

namespace tovin {

struct Box {
  WindowId owner;
  std::string caption, text;
};

class RecordingBoxes : public MessageBoxes {
 public:
  void Show(WindowId owner, const std::string& caption, const std::string& text) override {
    boxes.push_back({owner, caption, text});
  }
  std::vector<Box> boxes;
};

namespace launcher_platform {

// The one window layer of the test program (as the launcher has one) and a window list;
// false with the reason when there is no display.
bool OpenServices(WindowLayer*& layer, std::unique_ptr<WindowSystem>& windows,
                  std::string& message);
std::string MakeTempFolder();  // empty when it cannot be made
void RemoveFolder(const std::string& dir);
char Separator();
// The stub main program under the name program.
bool InstallStub(const std::string& program);
// For the stub, which the launcher starts with this process's environment; null unsets.
void SetEnv(const char* name, const char* value);
void RemoveFile(const std::string& path);
// Makes path a file the launcher finds but cannot start.
void MakeNotStartable(const std::string& path, const std::string& content, bool executable);
void SleepMs(int ms);
// Ends what the stubs of a case left running (on Windows they end by themselves).
void EndStubs(const std::vector<std::vector<std::string>>& record);
// The delay a stub needs before its window so that a splash ends before it: starting the
// launcher under Wine takes about 2 s.
int SlowWindowMs();
// POSIX file modes and interpreters exist (the WinExec codes 5 and 2 for scripts).
bool Posix();
// The splash's size as the stub saw it: the picture's inside, else the whole window.
void ExpectSplashSize(const std::vector<std::string>& splash, WindowId window, int width,
                      int height, bool picture);

}  // namespace launcher_platform

inline std::vector<std::vector<std::string>> ReadRecord(const std::string& file) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
    lines.push_back(fields);
  }
  return lines;
}

// Waits (within a generous bound, so a broken run fails rather than hangs) for pred.
template <typename Pred>
inline bool Eventually(Pred pred, int seconds = 15) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    launcher_platform::SleepMs(20);
  }
  return pred();
}

constexpr char kCaption[] = "Loading Kelvora Tovin (CCMS) for Educators";

class LauncherTest : public testing::Test {
 protected:
  void SetUp() override {
    namespace lp = launcher_platform;
    std::string message;
    if (!lp::OpenServices(layer_, windows_, message)) GTEST_SKIP() << message;
    dir_ = lp::MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
    program_ = dir_ + lp::Separator() + "Tovin7.EXE";
    record_ = dir_ + lp::Separator() + "record";
    ASSERT_TRUE(lp::InstallStub(program_)) << program_;
    lp::SetEnv("STUB_RECORD", record_.c_str());
    for (const char* v :
         {"STUB_TITLE", "STUB_CLASS", "STUB_DELAY_MS", "STUB_NO_WINDOW", "STUB_ESCAPE_MS"})
      lp::SetEnv(v, nullptr);
    lp::SetEnv("STUB_LIFETIME_MS", "1500");
    SetProcessCommandLine(R"(C:\Tovin\Tovin7Start.exe a "b c" d)");
    services_.layer = layer_;
    services_.windows = windows_.get();
    services_.processes = ProcessLauncher::Default();
    services_.boxes = &boxes_;
    services_.allow_multiple_instances = [] { return false; };
    services_.current_dir = dir_;
  }
  void TearDown() override {
    if (dir_.empty()) return;
    launcher_platform::EndStubs(ReadRecord(record_));
    // Their windows must be gone before the next test looks for one.
    EXPECT_TRUE(NoProgramWindow());
    launcher_platform::RemoveFolder(dir_);
  }

  bool NoProgramWindow() {
    return Eventually([&] {
      LauncherValues none;
      return !KW_GetAppPtr(none, *windows_, "", "CM_MDI");
    });
  }
  int Count(const std::string& what) {
    int n = 0;
    for (const auto& line : ReadRecord(record_)) n += !line.empty() && line[0] == what;
    return n;
  }
  std::vector<std::string> Line(const std::string& what) {
    for (const auto& line : ReadRecord(record_))
      if (!line.empty() && line[0] == what) return line;
    return {};
  }

  WindowLayer* layer_ = nullptr;
  std::unique_ptr<WindowSystem> windows_;
  RecordingBoxes boxes_;
  LauncherServices services_;
  LauncherValues values_;
  std::string dir_, program_, record_;
};

}  // namespace tovin
