// The launcher tests' fixture: a temporary program folder whose "Tovin7.EXE" is the stub
// main program, the X display's services, recorded message boxes, and readers of what the
// stub recorded.
#pragma once

#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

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

inline std::vector<std::vector<std::string>> ReadRecord(const std::string& file) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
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
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pred();
}

constexpr char kCaption[] = "Loading Kelvora Tovin (CCMS) for Educators";

// A window's _MOTIF_WM_HINTS (flags, functions, decorations, input mode, status), empty
// when it has none.
inline std::vector<long> MotifHints(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  if (XGetWindowProperty(d, w, motif, 0, 5, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return {};
  std::vector<long> hints;
  if (format == 32) {
    const long* values = reinterpret_cast<const long*>(data);
    hints.assign(values, values + count);
  }
  XFree(data);
  return hints;
}
// Functions and decorations both count; move and close; border, title and menu.
const std::vector<long> kCaptionAndCloseOnly = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};

// One window layer (one display connection) for the whole test program, as the launcher
// has one: libXrender and libXcursor keep state per connection, and a connection opened
// after another was closed in the same process now and then met a reply left over
// ("[xcb] Extra reply data still left in queue" in XCreateFontCursor).
inline WindowLayer* SharedWindowLayer(std::string& message) {
  static std::string why;
  static const std::unique_ptr<WindowLayer> layer = OpenX11WindowLayer(nullptr, why);
  message = why;
  return layer.get();
}

class LauncherTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    layer_ = SharedWindowLayer(message);
    windows_ = OpenX11WindowSystem(nullptr, message);
    if (!layer_ || !windows_) GTEST_SKIP() << message;
    char dir[] = "/tmp/launcher_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
    record_ = dir_ + "/record";
    ASSERT_EQ(symlink(STUB_MAIN_PROGRAM, (dir_ + "/Tovin7.EXE").c_str()), 0);
    setenv("STUB_RECORD", record_.c_str(), 1);
    for (const char* v :
         {"STUB_TITLE", "STUB_CLASS", "STUB_DELAY_MS", "STUB_NO_WINDOW", "STUB_ESCAPE_MS"})
      unsetenv(v);
    setenv("STUB_LIFETIME_MS", "3000", 1);
    SetProcessCommandLine(R"(C:\Tovin\Tovin7Start.exe a "b c" d)");
    services_.layer = layer_;
    services_.windows = windows_.get();
    services_.processes = ProcessLauncher::Default();
    services_.boxes = &boxes_;
    services_.allow_multiple_instances = [] { return false; };
    services_.current_dir = dir_;
  }
  void TearDown() override {
    for (pid_t pid : Pids()) kill(pid, SIGTERM);
    if (!dir_.empty()) system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::vector<pid_t> Pids() {
    std::vector<pid_t> pids;
    for (const auto& line : ReadRecord(record_))
      if (line.size() == 2 && line[0] == "pid") pids.push_back(pid_t(std::stoi(line[1])));
    return pids;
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
  std::string dir_, record_;
};

}  // namespace tovin
