// The launcher in-process on Windows (under Wine in the cross build) with the Windows stub
// main program as "Tovin7.EXE": its window class and window, the ways the splash ends, the
// single-instance search and the WinExec message.
#include <gtest/gtest.h>
#include <windows.h>
#undef CreateWindow

#include <fstream>
#include <sstream>

#include "launcher/cmdline.h"
#include "launcher/splash.h"
#include "launcher/start.h"

namespace tovin {
namespace {

constexpr char kCaption[] = "Loading Kelvora Tovin (CCMS) for Educators";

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

template <typename Pred>
bool Eventually(Pred pred, int seconds = 15) {
  const DWORD end = GetTickCount() + DWORD(seconds) * 1000;
  while (int(end - GetTickCount()) > 0) {
    if (pred()) return true;
    Sleep(20);
  }
  return pred();
}

HWND Handle(WindowId id) { return reinterpret_cast<HWND>(uintptr_t(id)); }

class LauncherWin32Test : public testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    layer_ = OpenWindowLayer(message);
    windows_ = OpenWindowSystem(message);
    ASSERT_TRUE(layer_ && windows_) << message;
    char temp[MAX_PATH] = "", self[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    static int n = 0;
    dir_ = std::string(temp) + "launcher_test." + std::to_string(GetCurrentProcessId()) + "." +
           std::to_string(++n);
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_;
    const std::string bin(self, std::string(self).rfind('\\') + 1);
    program_ = dir_ + "\\Tovin7.EXE";
    ASSERT_TRUE(CopyFileA((bin + "stub_main_program.exe").c_str(), program_.c_str(), FALSE));
    record_ = dir_ + "\\record";
    SetEnvironmentVariableA("STUB_RECORD", record_.c_str());
    for (const char* v :
         {"STUB_TITLE", "STUB_CLASS", "STUB_DELAY_MS", "STUB_NO_WINDOW", "STUB_ESCAPE_MS"})
      SetEnvironmentVariableA(v, nullptr);
    SetEnvironmentVariableA("STUB_LIFETIME_MS", "1500");
    SetProcessCommandLine(R"(C:\Tovin\Tovin7Start.exe a "b c" d)");
    services_.layer = layer_.get();
    services_.windows = windows_.get();
    services_.processes = ProcessLauncher::Default();
    services_.boxes = &boxes_;
    services_.allow_multiple_instances = [] { return false; };
    services_.current_dir = dir_;
  }
  void TearDown() override {
    // The stubs end by themselves; their windows must be gone before the next test looks.
    EXPECT_TRUE(NoProgramWindow());
    Sleep(200);
    for (const char* f : {"\\Tovin7.EXE", "\\TovinFlash.BMP", "\\record"})
      DeleteFileA((dir_ + f).c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  bool NoProgramWindow() {
    return Eventually([&] { return !KW_GetAppPtr(values_, *windows_, "", "CM_MDI"); });
  }
  std::vector<std::vector<std::string>> Record() {
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::stringstream ss(line);
      for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
      lines.push_back(fields);
    }
    return lines;
  }
  int Count(const std::string& what) {
    int n = 0;
    for (const auto& line : Record()) n += !line.empty() && line[0] == what;
    return n;
  }
  std::vector<std::string> Line(const std::string& what) {
    for (const auto& line : Record())
      if (!line.empty() && line[0] == what) return line;
    return {};
  }

  std::unique_ptr<WindowLayer> layer_;
  std::unique_ptr<WindowSystem> windows_;
  RecordingBoxes boxes_;
  LauncherServices services_;
  LauncherValues values_;
  std::string dir_, program_, record_;
};

TEST_F(LauncherWin32Test, SplashIsTheRegisteredClassWithItsStyle) {
  SetEnvironmentVariableA("STUB_NO_WINDOW", "1");
  services_.tick_limit = 2;
  Start(services_, values_);
  HWND w = Handle(values_.splash_window);
  ASSERT_TRUE(IsWindow(w));
  char cls[64] = "", title[128] = "";
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, title, sizeof title);
  EXPECT_STREQ(cls, "KW_TOVINLOADER");
  EXPECT_STREQ(title, kCaption);
  // Windows adds WS_CLIPSIBLINGS to every top-level window.
  EXPECT_EQ(DWORD(GetWindowLongA(w, GWL_STYLE)) & ~DWORD(WS_CLIPSIBLINGS), 0x80C80080u);
  EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE & ~WS_EX_DLGMODALFRAME, 0);
  WNDCLASSA wc = {};
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "KW_TOVINLOADER", &wc));
  EXPECT_EQ(wc.style, 0u);
  EXPECT_EQ(wc.hbrBackground, GetStockObject(LTGRAY_BRUSH));
  EXPECT_EQ(wc.hCursor, LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(wc.hIcon, nullptr);
  EXPECT_EQ(values_.end, SplashEnd::kTickLimit);
  EXPECT_FALSE(IsWindowVisible(w)) << "the splash is put away when the launcher ends";
}

TEST_F(LauncherWin32Test, PassesTheArgumentsAndClosesWhenTheWindowAppears) {
  SetEnvironmentVariableA("STUB_DELAY_MS", "300");
  Start(services_, values_);
  EXPECT_EQ(values_.end, SplashEnd::kProgramWindow);
  EXPECT_EQ(Line("start"), (std::vector<std::string>{"start", "a", "b", "c", "d"}));
  EXPECT_EQ(Count("window"), 1);
  EXPECT_GE(values_.tick_counter, 1u);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(LauncherWin32Test, EscapeReleasedClosesTheSplashWhileTheProgramGoesOn) {
  SetEnvironmentVariableA("STUB_ESCAPE_MS", "200");
  // Well after the launcher's own start under Wine (about 2 s).
  SetEnvironmentVariableA("STUB_DELAY_MS", "4000");
  Start(services_, values_);
  EXPECT_EQ(values_.end, SplashEnd::kEscape);
  EXPECT_EQ(Count("window"), 0) << "the splash should be gone before the program's window";
  EXPECT_TRUE(Eventually([&] { return Count("window") == 1; }));
}

TEST_F(LauncherWin32Test, OnlyATitleThatBeginsWithTheNameEndsTheWait) {
  static const struct {
    const char* title;
    const char* cls;
    SplashEnd end;
  } cases[] = {
      {"About Kelvora Tovin (CCMS) for Educators", "CM_MDISHELL", SplashEnd::kTickLimit},
      {"Kelvora Tovin (CCMS) for Educators", "CM_MDICHILD", SplashEnd::kTickLimit},
      {"  kelvora tovin (ccms) for educators 7.04", "cm_mdishell", SplashEnd::kProgramWindow},
  };
  services_.tick_limit = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " / " + c.cls);
    SetEnvironmentVariableA("STUB_TITLE", c.title);
    SetEnvironmentVariableA("STUB_CLASS", c.cls);
    const int windows_before = Count("window");
    Start(services_, values_);
    EXPECT_EQ(values_.end, c.end);
    if (c.end == SplashEnd::kTickLimit) {
      EXPECT_EQ(values_.tick_counter, 8u);
    }
    EXPECT_TRUE(Eventually([&] { return Count("window") == windows_before + 1; }));
    EXPECT_TRUE(NoProgramWindow());
  }
}

// The stub reports the splash window it finds as it starts: centred in the picture's size,
// the picture inside the caption and border.
TEST_F(LauncherWin32Test, SplashIsCentredAndHoldsThePicture) {
  std::string bmp(54 + 124 * 4 * 45, '\x40');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bmp[at + k] = char(v >> (8 * k));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(10, 54), put32(14, 40), put32(18, 124), put32(22, 45), put32(26, 1 | 32 << 16),
      put32(30, 0), put32(46, 0);
  static const struct {
    const char* name;
    std::string picture;  // empty: no picture file
    int width, height;
    bool inside;  // the size is the inside's (a picture), else the whole window's
  } cases[] = {
      {"picture", bmp, 124, 45, true},
      {"no picture", "", 400, 220, false},
      {"truncated picture", bmp.substr(0, 300), 400, 220, false},
  };
  int32_t sw, sh;
  layer_->ScreenSize(sw, sh);
  SetEnvironmentVariableA("STUB_NO_WINDOW", "1");
  SetEnvironmentVariableA("STUB_LIFETIME_MS", "0");
  services_.tick_limit = 3;
  const std::string picture = dir_ + "\\TovinFlash.BMP";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(picture.c_str());
    if (!c.picture.empty()) std::ofstream(picture, std::ios::binary) << c.picture;
    DeleteFileA(record_.c_str());
    Start(services_, values_);
    RECT inside;
    GetClientRect(Handle(values_.splash_window), &inside);
    const std::vector<std::string> splash = Line("splash");
    ASSERT_EQ(splash.size(), 6u);
    EXPECT_EQ(splash[1], kCaption);
    EXPECT_EQ(splash[2], std::to_string((sw - c.width) / 2));
    EXPECT_EQ(splash[3], std::to_string((sh - c.height) / 2));
    if (c.inside) {
      EXPECT_EQ(inside.right, c.width);
      EXPECT_EQ(inside.bottom, c.height);
    } else {
      EXPECT_EQ(splash[4], std::to_string(c.width));
      EXPECT_EQ(splash[5], std::to_string(c.height));
    }
  }
}

TEST_F(LauncherWin32Test, AnotherSplashOrTheProgramIsBroughtToTheFront) {
  static const struct {
    const char* title;
    const char* cls;
  } cases[] = {
      {kCaption, "KW_TOVINLOADER"},
      {"Kelvora Tovin (CCMS) for Educators - [Running]", "CM_MDISHELL7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = c.cls;
    RegisterClassA(&wc);
    HWND running = CreateWindowExA(0, c.cls, c.title, WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, 0, 200,
                                   100, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(running, SW_SHOWMINNOACTIVE);
    Start(services_, values_);
    EXPECT_EQ(values_.end, SplashEnd::kNotRun);
    EXPECT_FALSE(IsIconic(running)) << "shown normally";
    EXPECT_EQ(GetForegroundWindow(), running);
    EXPECT_FALSE(IsWindowVisible(Handle(values_.splash_window)));
    EXPECT_EQ(Count("start"), 0);
    DestroyWindow(running);
  }
}

TEST_F(LauncherWin32Test, FailedStartShowsTheWinExecCodeOwnedByTheSplash) {
  std::ofstream(program_, std::ios::binary | std::ios::trunc) << "MZ not a program at all";
  Start(services_, values_);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].owner, values_.splash_window);
  EXPECT_EQ(boxes_.boxes[0].caption, kCaption);
  EXPECT_EQ(boxes_.boxes[0].text,
            "WinExec Error: 11 - Executable file was invalid. Either it was not a Windows "
            "application or there was an error in the .EXE image.");
  EXPECT_EQ(values_.tick_limit, 0);
  EXPECT_EQ(values_.end, SplashEnd::kNotRun);
}

}  // namespace
}  // namespace tovin
