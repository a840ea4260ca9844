// The window's conversion of the view's text: code page 1252 in, wx's Unicode on screen, and
// what the user typed back. Needs no display.
#include "update/ui/wx/wx_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace tovin {
namespace {

TEST(WxText, TheViewsCodePageBothWays) {
  std::string every_byte;
  for (int b = 1; b < 256; ++b) every_byte += static_cast<char>(b);
  static const struct {
    const char* label;
    std::string bytes;
    wxString shown;  // empty: only the way back is checked
  } cases[] = {
      {"a name with an umlaut", "M\xfcller", wxString(L"M\u00fcller")},
      {"code page text that is valid UTF-8 by accident", "\xc3\xa9", wxString(L"\u00c3\u00a9")},
      {"the code page's own characters", "\x80 \x93x\x94", wxString(L"\u20ac \u201cx\u201d")},
      {"every byte", every_byte, wxString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.shown.empty()) {
      EXPECT_EQ(c.shown, ToWx(c.bytes));
    }
    EXPECT_EQ(c.bytes, FromWx(ToWx(c.bytes)));
  }
  EXPECT_EQ(wxString(), ToWx(""));
  // Typed in the entry: a character the code page lacks cannot be kept.
  EXPECT_EQ("a?b", FromWx(wxString(L"a\u4e2db")));
}

}  // namespace
}  // namespace tovin
