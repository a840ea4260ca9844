// What only the X11 launcher has to show: the hints its splash gives the window manager,
// and the waiting text drawn with anti-aliasing.
#include <algorithm>

#include "launcher_fixture.h"
#include "launcher_x11.h"

namespace tovin {
namespace {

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

}  // namespace
}  // namespace tovin
