// What only the Windows launcher has to show (under Wine in the cross build): its window
// class and style, and the single-instance search bringing a running copy to the front.
#include <windows.h>
#undef CreateWindow

#include "launcher_fixture.h"

namespace tovin {
namespace {

// WindowId holds the HWND's value as an integer. Converting through uintptr_t keeps the cast at
// pointer width.
HWND Handle(WindowId id) { return reinterpret_cast<HWND>(uintptr_t(id)); }

TEST_F(LauncherTest, SplashIsTheRegisteredClassWithItsStyle) {
  launcher_platform::SetEnv("STUB_NO_WINDOW", "1");
  // With no program window and a limit of 2 ticks, the splash ends by the tick limit, which is
  // checked at the end.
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
  // Only WS_EX_WINDOWEDGE and WS_EX_DLGMODALFRAME are tolerated. Any other extended style bit
  // fails the check.
  EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE & ~WS_EX_DLGMODALFRAME, 0);
  WNDCLASSA wc = {};
  // The launcher runs in this process, so its class is looked up in this module's instance.
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "KW_TOVINLOADER", &wc));
  EXPECT_EQ(wc.style, 0u);
  EXPECT_EQ(wc.hbrBackground, GetStockObject(LTGRAY_BRUSH));
  EXPECT_EQ(wc.hCursor, LoadCursor(nullptr, IDC_ARROW));
  EXPECT_EQ(wc.hIcon, nullptr);
  EXPECT_EQ(values_.end, SplashEnd::kTickLimit);
  EXPECT_FALSE(IsWindowVisible(w)) << "the splash is put away when the launcher ends";
}

// Each case registers a class under a name the launcher searches for and creates a minimised
// window of it. Start must then restore that window, bring it to the front, hide its own splash
// and start nothing.
TEST_F(LauncherTest, AnotherSplashOrTheProgramIsBroughtToTheFront) {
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
    // SW_SHOWMINNOACTIVE shows the window minimised without activating it, so its being in the
    // foreground afterwards can only come from the launcher.
    ShowWindow(running, SW_SHOWMINNOACTIVE);
    Start(services_, values_);
    EXPECT_EQ(values_.end, SplashEnd::kNotRun);
    EXPECT_FALSE(IsIconic(running)) << "shown normally";
    EXPECT_EQ(GetForegroundWindow(), running);
    EXPECT_FALSE(IsWindowVisible(Handle(values_.splash_window)));
    EXPECT_EQ(Count("start"), 0);
    // Destroying the window stops the next case from finding this one.
    DestroyWindow(running);
  }
}

}  // namespace
}  // namespace tovin
