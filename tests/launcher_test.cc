// The launcher in-process against a real X server (Xvfb) and the stub main program: the
// splash's ways of ending, its window, and the messages.
#include "launcher_fixture.h"

#include <algorithm>

namespace tovin {
namespace {

TEST_F(LauncherTest, PassesTheArgumentsAndClosesWhenTheWindowAppears) {
  setenv("STUB_DELAY_MS", "300", 1);
  Start(services_, values_);
  EXPECT_EQ(values_.end, SplashEnd::kProgramWindow);
  EXPECT_EQ(Line("start"), (std::vector<std::string>{"start", "a", "b", "c", "d"}));
  EXPECT_EQ(Count("window"), 1);
  EXPECT_GE(values_.tick_counter, 1u);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(LauncherTest, EscapeClosesTheSplashWhileTheProgramGoesOn) {
  setenv("STUB_ESCAPE_MS", "200", 1);
  setenv("STUB_DELAY_MS", "1500", 1);
  Start(services_, values_);
  EXPECT_EQ(values_.end, SplashEnd::kEscape);
  EXPECT_EQ(Count("window"), 0) << "the splash should be gone before the program's window";
  EXPECT_TRUE(Eventually([&] { return Count("window") == 1; }));
}

TEST_F(LauncherTest, OnlyATitleThatBeginsWithTheNameEndsTheWait) {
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
    setenv("STUB_TITLE", c.title, 1);
    setenv("STUB_CLASS", c.cls, 1);
    setenv("STUB_LIFETIME_MS", "1500", 1);
    const int windows_before = Count("window");
    Start(services_, values_);
    EXPECT_EQ(values_.end, c.end) << c.title << " / " << c.cls;
    if (c.end == SplashEnd::kTickLimit) {
      EXPECT_EQ(values_.tick_counter, 8u) << c.title;
      EXPECT_EQ(Count("window"), windows_before + 1) << c.title;
    }
    EXPECT_TRUE(Eventually([&] { return Count("window") == windows_before + 1; }));
    for (pid_t pid : Pids()) kill(pid, SIGTERM);
    // Let the window go before the next case looks for one.
    EXPECT_TRUE(Eventually([&] { return !KW_GetAppPtr(values_, *windows_, "", "CM_MDI"); }));
  }
}

// The stub reports the splash window it finds as it starts.
TEST_F(LauncherTest, SplashWindowIsCentredInThePictureSize) {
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
  } cases[] = {
      {"picture", bmp, 124, 45},
      {"no picture", "", 400, 220},
      {"truncated picture", bmp.substr(0, 300), 400, 220},
      {"sizes only", bmp.substr(0, 30), 400, 220},
  };
  int32_t sw, sh;
  layer_->ScreenSize(sw, sh);
  setenv("STUB_NO_WINDOW", "1", 1);
  setenv("STUB_LIFETIME_MS", "0", 1);
  services_.tick_limit = 3;
  for (const auto& c : cases) {
    const std::string picture = dir_ + "/TovinFlash.BMP";
    unlink(picture.c_str());
    if (!c.picture.empty()) std::ofstream(picture, std::ios::binary) << c.picture;
    unlink(record_.c_str());
    Start(services_, values_);
    EXPECT_EQ(Line("splash"),
              (std::vector<std::string>{"splash", kCaption, std::to_string((sw - c.width) / 2),
                                        std::to_string((sh - c.height) / 2),
                                        std::to_string(c.width), std::to_string(c.height)}))
        << c.name;
  }
}

// What a window manager is asked for: a caption with a close box at a fixed size.
TEST_F(LauncherTest, SplashAsksForACaptionWithACloseBoxOnly) {
  setenv("STUB_NO_WINDOW", "1", 1);
  setenv("STUB_LIFETIME_MS", "0", 1);
  services_.tick_limit = 2;
  Start(services_, values_);
  ASSERT_NE(values_.splash_window, 0u);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  const Window w = Window(values_.splash_window);
  EXPECT_EQ(MotifHints(d, w), kCaptionAndCloseOnly);
  XSizeHints size = {};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(d, w, &size, &supplied));
  EXPECT_EQ(size.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(size.min_width, 400);
  EXPECT_EQ(size.max_width, 400);
  EXPECT_EQ(size.min_height, 220);
  EXPECT_EQ(size.max_height, 220);
  XCloseDisplay(d);
}

// The waiting text is drawn anti-aliased (shades between the text colour and the light
// grey background) and centred in the window.
TEST_F(LauncherTest, WaitingTextIsSmoothAndCentred) {
  const WindowId id = layer_->CreateWindow("KW_TOVINTEXT", "Text", 10, 10, 400, 220);
  ASSERT_NE(id, 0u);
  layer_->ShowNormal(id);
  layer_->DrawCentredText(id, "Please wait one moment...");
  layer_->Update(id);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  int shades = 0, left = 400, right = -1, top = 220, bottom = -1;
  const bool drawn = Eventually(
      [&] {
        XImage* image = XGetImage(d, Window(id), 0, 0, 400, 220, AllPlanes, ZPixmap);
        if (!image) return false;
        shades = 0, left = 400, right = -1, top = 220, bottom = -1;
        for (int y = 0; y < 220; ++y)
          for (int x = 0; x < 400; ++x) {
            const unsigned long p = XGetPixel(image, x, y) & 0xFFFFFF;
            if (p == 0xC0C0C0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            shades += p != 0;
          }
        XDestroyImage(image);
        return right >= 0;
      },
      5);
  ASSERT_TRUE(drawn) << "nothing drawn";
  EXPECT_GT(shades, 20) << "no anti-aliased edges";
  EXPECT_NEAR(left + right, 400, 4) << left << ".." << right;
  EXPECT_NEAR(top + bottom, 220, 4) << top << ".." << bottom;
  EXPECT_GT(right - left, 100);
  XCloseDisplay(d);
}

TEST_F(LauncherTest, MissingProgramShowsItsMessage) {
  unlink((dir_ + "/Tovin7.EXE").c_str());
  Start(services_, values_);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].owner, 0u);
  EXPECT_EQ(boxes_.boxes[0].caption, kCaption);
  EXPECT_EQ(boxes_.boxes[0].text,
            "The following Kelvora Tovin (CCMS) for Educators executable file does not "
            "exist:\n\n" +
                dir_ +
                "/Tovin7.EXE\n\nPlease ensure that the program has been set "
                "up correctly.");
  EXPECT_EQ(values_.failure, boxes_.boxes[0].text);  // the program's exit code follows it
  EXPECT_EQ(values_.end, SplashEnd::kNotRun);
}

TEST_F(LauncherTest, ProgramThatCannotStartShowsWinExecError) {
  static const struct {
    const char* content;
    int mode;
    const char* text;
  } cases[] = {
      {"#!/bin/sh\n", 0644,
       "WinExec Error: 5 - Attempt was made to dynamically link to a task, or there was a "
       "sharing or network-protection error."},
      {"MZ\x90 garbage", 0755,
       "WinExec Error: 11 - Executable file was invalid. Either it was not a Windows "
       "application or there was an error in the .EXE image."},
      {"#!/no/such/interpreter\n", 0755, nullptr},  // code 2 with the program's name
  };
  const std::string program = dir_ + "/Tovin7.EXE";
  for (const auto& c : cases) {
    unlink(program.c_str());
    std::ofstream(program, std::ios::binary) << c.content;
    chmod(program.c_str(), c.mode);
    boxes_.boxes.clear();
    Start(services_, values_);
    ASSERT_EQ(boxes_.boxes.size(), 1u) << c.content;
    EXPECT_EQ(boxes_.boxes[0].owner, values_.splash_window);
    EXPECT_EQ(boxes_.boxes[0].caption, kCaption);
    EXPECT_EQ(boxes_.boxes[0].text,
              c.text ? c.text : "WinExec Error: 2 - The file " + program + " was not found.");
    EXPECT_EQ(values_.tick_limit, 0);
    EXPECT_EQ(values_.failure, boxes_.boxes[0].text);
    EXPECT_EQ(values_.end, SplashEnd::kNotRun);
  }
}

TEST(WinExecTextTest, Codes) {
  static const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "System was out of memory, executable file was corrupt, or relocations were invalid."},
      {8, "There was insufficient memory to start the application. "},
      {10, "Windows version was incorrect. "},
      {12, "Application was designed for a different operating system. "},
      {21, "Application requires Microsoft Windows 32-bit extensions."},
      {1, "An unknown error occured WHILE loading the program."},
      {31, "An unknown error occured WHILE loading the program."},
  };
  for (const auto& c : cases) EXPECT_EQ(WinExecErrorText(c.code, "P"), c.text) << c.code;
}

}  // namespace
}  // namespace tovin
