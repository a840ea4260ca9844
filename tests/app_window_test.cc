/*
 * Tests KW_GetAppPtr, which looks for another copy of the program among the top-level windows,
 * against a window list given by hand. ListedWindows stands in for the window system: it hands
 * back its list or reports it unreadable. The cases fix the match rules. The title must begin with
 * the caption, regardless of case and trailing blanks. The class must equal the own window's class
 * in its first 19 characters. The own id never counts, the topmost match wins, and 0 means none.
 */
#include "shared/app_window.h"

#include <gtest/gtest.h>

namespace tovin {
namespace {

// A window list given by hand, topmost first.
class ListedWindows : public WindowSystem {
 public:
  explicit ListedWindows(std::vector<WindowInfo> windows, bool readable = true)
      : windows_(std::move(windows)), readable_(readable) {}
  bool TopLevelWindows(std::vector<WindowInfo>& windows) override {
    if (!readable_) return false;
    windows = windows_;
    return true;
  }
  // BringToFront always reports success; these tests look only at the returned id.
  bool BringToFront(WindowId) override { return true; }

 private:
  std::vector<WindowInfo> windows_;
  bool readable_;
};

const char kCaption[] = "Kelvora Tovin (CCMS) Data Update";
const char kClass[] = "wxWindowNR";

TEST(AppWindowTest, FindsAnotherCopyByTitlePrefixAndClass) {
  static const struct {
    const char* label;
    std::vector<WindowInfo> windows;  // own window is id 1
    WindowId want;
  } cases[] = {
      {"same title", {{1, kCaption, kClass}, {2, kCaption, kClass}}, 2},
      {"title with more words",
       {{2, "Kelvora Tovin (CCMS) Data Update - Running", kClass}, {1, kCaption, kClass}},
       2},
      {"other case and trailing blanks",
       {{1, kCaption, kClass}, {2, "KELVORA TOVIN (ccms) DATA UPDATE  ", kClass}},
       2},
      {"other class", {{1, kCaption, kClass}, {2, kCaption, "gedit"}}, 0},
      {"only the own window", {{1, kCaption, kClass}}, 0},
      {"shorter title", {{1, kCaption, kClass}, {2, "Kelvora Tovin", kClass}}, 0},
      {"empty title", {{1, kCaption, kClass}, {2, "", kClass}}, 0},
      {"topmost match first",
       {{3, "Other", kClass}, {4, kCaption, kClass}, {1, kCaption, kClass}, {2, kCaption, kClass}},
       4},
      {"class cut to 19 characters",
       {{1, kCaption, "ABCDEFGHIJKLMNOPQRSone"}, {2, kCaption, "ABCDEFGHIJKLMNOPQRStwo"}},
       2},
      {"class differs within 19",
       {{1, kCaption, "ABCDEFGHIJKLMNOPQRone"}, {2, kCaption, "ABCDEFGHIJKLMNOPQRtwo"}},
       0},
  };
  for (const auto& c : cases) {
    ListedWindows windows(c.windows);
    // Id 1 is passed as the own window. No class is given, so the own window's class comes from
    // the list.
    EXPECT_EQ(c.want, KW_GetAppPtr(kCaption, 1, windows)) << c.label;
  }
}

TEST(AppWindowTest, OwnClassWhenOwnWindowIsNotListed) {
  ListedWindows windows({{2, kCaption, kClass}});
  // When the own window is not listed, the class passed as the fourth argument is what other
  // windows must match.
  EXPECT_EQ(2u, KW_GetAppPtr(kCaption, 1, windows, kClass));
  EXPECT_EQ(0u, KW_GetAppPtr(kCaption, 1, windows, "gedit"));
  EXPECT_EQ(0u, KW_GetAppPtr(kCaption, 1, windows));  // nothing to compare with
}

TEST(AppWindowTest, NothingFoundWithoutCaptionOrDisplay) {
  ListedWindows windows({{1, kCaption, kClass}, {2, kCaption, kClass}});
  // An empty caption finds nothing, even with matching windows present.
  EXPECT_EQ(0u, KW_GetAppPtr("", 1, windows));
  ListedWindows unreadable({{1, kCaption, kClass}, {2, kCaption, kClass}}, false);
  // A window list that cannot be read yields 0 rather than an error.
  EXPECT_EQ(0u, KW_GetAppPtr(kCaption, 1, unreadable));
}

}  // namespace
}  // namespace tovin
