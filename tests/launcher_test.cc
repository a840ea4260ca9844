// The launcher in-process against a real display (Xvfb; Wine's on Windows) and the stub
// main program, the same cases on both platforms: the splash's ways of ending, its place
// and size, and the messages. What only one platform has is in launcher_x11_test.cc and
// launcher_win32_test.cc.
#include "launcher_fixture.h"

namespace tovin {
namespace {

namespace lp = launcher_platform;

// The stub waits 300 ms before opening its window, so the splash ticks at least once first. The
// stub records the arguments a b c d it was given, and the test expects exactly the four the
// fixture supplies.
TEST_F(LauncherTest, PassesTheArgumentsAndClosesWhenTheWindowAppears) {
  lp::SetEnv("STUB_DELAY_MS", "300");
  Start(services_, values_);
  EXPECT_EQ(values_.end, SplashEnd::kProgramWindow);
  EXPECT_EQ(Line("start"), (std::vector<std::string>{"start", "a", "b", "c", "d"}));
  EXPECT_EQ(Count("window"), 1);
  EXPECT_GE(values_.tick_counter, 1u);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// The stub sends Escape after 200 ms but opens its window only after the platform's slow delay, so
// the splash ends by Escape first. The window count is 0 when Start returns and reaches 1 later,
// which shows the program was left running.
TEST_F(LauncherTest, EscapeClosesTheSplashWhileTheProgramGoesOn) {
  lp::SetEnv("STUB_ESCAPE_MS", "200");
  lp::SetEnv("STUB_DELAY_MS", std::to_string(lp::SlowWindowMs()).c_str());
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
  // With a limit of 8 ticks, a window that does not match ends the wait only by the limit, with
  // tick_counter exactly 8. In the first case the title merely contains the name; in the second
  // the class differs. The third case shows the match ignores case and leading blanks and accepts
  // text after the name.
  services_.tick_limit = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " / " + c.cls);
    lp::SetEnv("STUB_TITLE", c.title);
    lp::SetEnv("STUB_CLASS", c.cls);
    const int windows_before = Count("window");
    Start(services_, values_);
    EXPECT_EQ(values_.end, c.end);
    if (c.end == SplashEnd::kTickLimit) {
      EXPECT_EQ(values_.tick_counter, 8u);
    }
    EXPECT_TRUE(Eventually([&] { return Count("window") == windows_before + 1; }));
    // Ends the stub, then waits for its window to go, so the next case's count and search start
    // clean.
    lp::EndStubs(ReadRecord(record_));
    // Let the window go before the next case looks for one.
    EXPECT_TRUE(NoProgramWindow());
  }
}

// The stub reports the splash window it finds as it starts: centred in the picture's size.
TEST_F(LauncherTest, SplashWindowIsCentredInThePictureSize) {
  // 54 header bytes followed by 124 by 45 pixels of four bytes each. Every byte starts as 0x40,
  // and the header fields are written over it.
  std::string bmp(54 + 124 * 4 * 45, '\x40');
  // Writes v little-endian. For example, put32(18, 124) stores the bytes 124, 0, 0, 0 at offsets
  // 18 to 21.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bmp[at + k] = char(v >> (8 * k));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  // Offsets 18 and 22 carry the 124 by 45 size the picture case expects. The value at 26 puts 1 in
  // its low half and 32 in its high half, which matches the four bytes per pixel of the data.
  put32(10, 54), put32(14, 40), put32(18, 124), put32(22, 45), put32(26, 1 | 32 << 16),
      put32(30, 0), put32(46, 0);
  static const struct {
    const char* name;
    std::string picture;  // empty: no picture file
    int width, height;
    bool shown;  // the picture is painted
  } cases[] = {
      {"picture", bmp, 124, 45, true},
      {"no picture", "", 400, 220, false},
      {"truncated picture", bmp.substr(0, 300), 400, 220, false},
      {"sizes only", bmp.substr(0, 30), 400, 220, false},
  };
  int32_t sw, sh;
  layer_->ScreenSize(sw, sh);
  lp::SetEnv("STUB_NO_WINDOW", "1");
  // The stub opens no window and ends at once, and the limit of 3 ticks ends each splash quickly.
  lp::SetEnv("STUB_LIFETIME_MS", "0");
  services_.tick_limit = 3;
  const std::string picture = dir_ + lp::Separator() + "TovinFlash.BMP";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The picture and the record are both removed each round, so Line("splash") reads this case's
    // splash and a missing-picture case really has no file.
    lp::RemoveFile(picture);
    if (!c.picture.empty()) std::ofstream(picture, std::ios::binary) << c.picture;
    lp::RemoveFile(record_);
    Start(services_, values_);
    const std::vector<std::string> splash = Line("splash");
    ASSERT_EQ(splash.size(), 6u);
    EXPECT_EQ(splash[1], kCaption);
    // The expected position is the centring with integer division. On a 1024-wide screen a
    // 124-wide picture sits at (1024 - 124) / 2 = 450, and an odd difference drops its half pixel.
    EXPECT_EQ(splash[2], std::to_string((sw - c.width) / 2));
    EXPECT_EQ(splash[3], std::to_string((sh - c.height) / 2));
    lp::ExpectSplashSize(splash, values_.splash_window, c.width, c.height, c.shown);
  }
}

TEST_F(LauncherTest, MissingProgramShowsItsMessage) {
  lp::RemoveFile(program_);
  Start(services_, values_);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  // Owner 0 means the box has no owner window, unlike the startup failures below, which are owned
  // by the splash.
  EXPECT_EQ(boxes_.boxes[0].owner, 0u);
  EXPECT_EQ(boxes_.boxes[0].caption, kCaption);
  EXPECT_EQ(boxes_.boxes[0].text,
            "The following Kelvora Tovin (CCMS) for Educators executable file does not "
            "exist:\n\n" +
                program_ +
                "\n\nPlease ensure that the program has been set "
                "up correctly.");
  EXPECT_EQ(values_.failure, boxes_.boxes[0].text);  // the program's exit code follows it
  EXPECT_EQ(values_.end, SplashEnd::kNotRun);
}

// Each content leaves the program present but not startable: an MZ start followed by junk; a
// script without execute permission, on POSIX only; and a script naming an interpreter that does
// not exist, which gives code 2 with the program's path.
TEST_F(LauncherTest, ProgramThatCannotStartShowsWinExecErrorOwnedByTheSplash) {
  static const struct {
    const char* content;
    bool executable, posix_only;
    const char* text;  // null: code 2 with the program's name
  } cases[] = {
      {"MZ\x90 not a program at all", true, false,
       "WinExec Error: 11 - Executable file was invalid. Either it was not a Windows "
       "application or there was an error in the .EXE image."},
      {"#!/bin/sh\n", false, true,
       "WinExec Error: 5 - Attempt was made to dynamically link to a task, or there was a "
       "sharing or network-protection error."},
      {"#!/no/such/interpreter\n", true, true, nullptr},
  };
  for (const auto& c : cases) {
    if (c.posix_only && !lp::Posix()) continue;
    SCOPED_TRACE(c.content);
    lp::MakeNotStartable(program_, c.content, c.executable);
    // boxes_ keeps what earlier Start calls showed, so it is cleared to let the size check count
    // only this case's box.
    boxes_.boxes.clear();
    Start(services_, values_);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].owner, values_.splash_window);
    EXPECT_EQ(boxes_.boxes[0].caption, kCaption);
    EXPECT_EQ(boxes_.boxes[0].text,
              c.text ? c.text : "WinExec Error: 2 - The file " + program_ + " was not found.");
    // A failed start leaves tick_limit at 0, alongside the recorded failure text and the kNotRun
    // end.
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
  // The name P appears in none of these texts, so each code maps to fixed text, compared byte for
  // byte including trailing blanks. Codes 1 and 31 both get the general unknown-error text.
  for (const auto& c : cases) EXPECT_EQ(WinExecErrorText(c.code, "P"), c.text) << c.code;
}

}  // namespace
}  // namespace tovin
