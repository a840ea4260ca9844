/*
 * Checks the window-system layer against a fake and a real backend, which are Win32 on Windows and
 * X11 elsewhere. Each backend is wrapped in a Subject, which pairs it with functions that open and
 * close real or fake windows. RunCases then drives all of them through one scenario: it lists
 * top-level windows, raises one and acts on a closed one. Ours filters each listing down to the
 * test's own windows, so other clients on the same desktop or display do not disturb the expected
 * order.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <functional>

#include "platform/winsys.h"
#include "platform/winsys_fake.h"

namespace tovin {
namespace {

// One window list under test and a way to open and close windows in it.
struct Subject {
  WindowSystem* windows;
  std::function<WindowId(const std::string&, const std::string&)> open;
  std::function<void(WindowId)> close;
};

// Our windows in the listed order (other clients of the display are left out).
std::vector<std::string> Ours(WindowSystem& ws, const std::vector<WindowId>& ours) {
  std::vector<WindowInfo> list;
  EXPECT_TRUE(ws.TopLevelWindows(list));
  std::vector<std::string> names;
  for (const WindowInfo& w : list)
    if (std::find(ours.begin(), ours.end(), w.id) != ours.end())
      names.push_back(w.title + "/" + w.class_name);
  return names;
}

void RunCases(const Subject& s) {
  WindowId a = s.open("Kelvora Tovin (CCMS) for Educators", "CM_MDISHELL");
  WindowId b = s.open("Loading Kelvora Tovin (CCMS) for Educators", "KW_TOVINLOADER");
  WindowId c = s.open("", "Untitled");
  const std::vector<WindowId> ours = {a, b, c};
  using V = std::vector<std::string>;
  // Each open places its window in front, and the list runs front to back, so c, b, a is the
  // newest-first order.
  EXPECT_EQ(Ours(*s.windows, ours),
            (V{"/Untitled", "Loading Kelvora Tovin (CCMS) for Educators/KW_TOVINLOADER",
               "Kelvora Tovin (CCMS) for Educators/CM_MDISHELL"}));
  EXPECT_TRUE(s.windows->BringToFront(a));
  // Raising a moves it ahead of c and b, which keep their relative order.
  EXPECT_EQ(Ours(*s.windows, ours),
            (V{"Kelvora Tovin (CCMS) for Educators/CM_MDISHELL", "/Untitled",
               "Loading Kelvora Tovin (CCMS) for Educators/KW_TOVINLOADER"}));
  s.close(c);
  // A destroyed window's id must make BringToFront report failure.
  EXPECT_FALSE(s.windows->BringToFront(c));
  EXPECT_EQ(Ours(*s.windows, ours).size(), 2u);
}

TEST(WinsysTest, Fake) {
  FakeWindowSystem fake;
  RunCases({&fake, [&](const std::string& t, const std::string& c) { return fake.Add(t, c); },
            [&](WindowId w) { fake.Remove(w); }});
  // Two BringToFront calls were made, and the test expects only the successful one, on a, to be
  // recorded.
  EXPECT_EQ(fake.brought_to_front().size(), 1u);
}

#ifdef _WIN32
TEST(WinsysTest, Win32) {
  std::string message;
  auto windows = OpenWindowSystem(message);
  ASSERT_TRUE(windows) << message;
  auto create = [](const std::string& title, const std::string& cls, DWORD visible) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = cls.c_str();
    // A class name that is already registered makes RegisterClassA fail, and that result is
    // ignored, so CreateWindowExA reuses the existing class.
    RegisterClassA(&wc);
    return CreateWindowExA(0, cls.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW | visible, 0, 0, 50,
                           50, nullptr, nullptr, wc.hInstance, nullptr);
  };
  auto open = [&](const std::string& title, const std::string& cls) -> WindowId {
    return WindowId(reinterpret_cast<uintptr_t>(create(title, cls, WS_VISIBLE)));
  };
  auto close = [](WindowId w) { DestroyWindow(reinterpret_cast<HWND>(uintptr_t(w))); };
  // A hidden window (such as the never-shown splash of a launcher that found another
  // copy) is no running copy.
  RunCases({windows.get(), open, close});
  // Passing 0 instead of WS_VISIBLE creates the window without showing it, and TopLevelWindows
  // must leave it out.
  HWND hidden = create("Kelvora Tovin (CCMS) for Educators", "CM_MDISHELL", 0);
  ASSERT_TRUE(hidden) << GetLastError();
  std::vector<WindowInfo> list;
  ASSERT_TRUE(windows->TopLevelWindows(list));
  for (const WindowInfo& w : list)
    EXPECT_NE(w.id, WindowId(reinterpret_cast<uintptr_t>(hidden))) << w.title;
  DestroyWindow(hidden);
}

#else
TEST(WinsysTest, X11) {
  std::string message;
  auto x11 = OpenX11WindowSystem(nullptr, message);
  // When the X11 window system cannot be opened, the test is skipped with the reason it gives.
  if (!x11) GTEST_SKIP() << message;
  // This second connection to the display acts as another client that owns the test windows.
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  auto open = [&](const std::string& title, const std::string& cls) -> WindowId {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
    if (!title.empty()) XStoreName(d, w, title.c_str());
    std::string name = "winsys_test", class_name = cls;
    // XClassHint takes non-const char pointers, hence the mutable string copies.
    XClassHint hint = {&name[0], &class_name[0]};
    XSetClassHint(d, w, &hint);
    XMapRaised(d, w);
    // XSync makes sure the server has handled the creation, name, class and mapping before the
    // window list is read.
    XSync(d, False);
    return w;
  };
  auto close = [&](WindowId w) {
    XDestroyWindow(d, Window(w));
    XSync(d, False);
  };
  RunCases({x11.get(), open, close});
  // Opening display ":987" is expected to fail, and the message must name that display.
  EXPECT_FALSE(OpenX11WindowSystem(":987", message));
  EXPECT_NE(message.find(":987"), std::string::npos) << message;
  XCloseDisplay(d);
}

#endif

}  // namespace
}  // namespace tovin
