// The override code routine, as support computes it by hand (docs/override-code.md).
#include "update/versions/override_code.h"

#include <gtest/gtest.h>

#include "update/ui/scripted_view.h"
#include "update/versions/override_code_dialog.h"

namespace tovin {
namespace {

TEST(OverrideCode, CodesOfDates) {
  static const struct {
    int y, m, d;
    const char* code;
  } cases[] = {
      {2026, 12, 11, "MKSMX4165"},  // (11+12+62) * (26+12+11) = 85 * 49
      {2014, 11, 6, "LPTQX3193"},   // (61+01+41) * (14+11+06) = 103 * 31
      {2000, 1, 1, "LLX22"},        // (10+00+01) * (00+01+01) = 11 * 2
      {2099, 9, 29, "LOTNNX29866"},  // (90+29+99) * (99+09+29) = 218 * 137: eleven characters
  };
  for (const auto& c : cases) {
    std::string code = KW_OverrideCode(Date::FromYmd(c.y, c.m, c.d));
    EXPECT_EQ(c.code, code) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_LE(code.size(), 11u);
  }
}

TEST(OverrideCode, Validation) {
  const Date day = Date::FromYmd(2026, 12, 11);
  static const struct {
    const char* entered;
    bool valid;
  } cases[] = {
      {"MKSMX4165", true},   {"mksmx4165", true}, {"  MKSMX4165  ", true},
      {"MKSM-4165", true},   {"mksm-4165", true}, {"MKSMX4166", false},
      {"MKSM4165", false},   {"", false},         {"MKSMX41650", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.valid, KW_ValidOverrideCode(c.entered, day)) << c.entered;
  EXPECT_FALSE(KW_ValidOverrideCode("MKSMX4165", Date::FromYmd(2026, 12, 12)));
}

// The dialog stays open between wrong codes: one prompt, its boxes shown from inside it, the
// entry limited to 15 characters, and the fourth OK closes it refused.
TEST(OverrideCodeDialog, OneDialogForAllTries) {
  const Date today = Date::FromYmd(2026, 12, 11);
  const std::string right = KW_OverrideCode(today);
  static const struct {
    const char* label;
    std::vector<std::optional<std::string>> answers;
    int result, oks;
    std::vector<std::string> owned_boxes;
  } cases[] = {
      {"right at once", {right}, 1, 1, {}},
      {"two wrong, then right", {"A", "B", right}, 1, 3,
       {"Invalid override code.", "Invalid override code."}},
      {"right after 15 characters", {right + std::string(15 - right.size(), ' ') + "Z"}, 1, 1, {}},
      {"wrong, then Cancel", {"A", std::nullopt}, 0, 1, {"Invalid override code."}},
      {"fourth OK", {"A", "B", "C", right}, 0, 4,
       {"Invalid override code.", "Invalid override code.", "Invalid override code.",
        "You have exceeded the number of allowable attempts to enter the override code."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedView view;
    view.override_answers.assign(c.answers.begin(), c.answers.end());
    OverrideCodeDialog dialog(view, today, false);
    dialog.Setup("  Kelvora Tovin (CCMS) Data Update  ");
    EXPECT_EQ(c.result, dialog.ShowModal());
    EXPECT_EQ(1u, view.override_prompts.size());
    EXPECT_EQ("Kelvora Tovin (CCMS) Data Update", view.override_prompts[0]);
    EXPECT_EQ(c.oks, view.override_oks);
    std::vector<std::string> owned;
    for (const ScriptedView::Box& b : view.override_owned_boxes) {
      EXPECT_EQ("Special Override Code", b.title);
      owned.push_back(b.text);
    }
    EXPECT_EQ(c.owned_boxes, owned);
  }
}

}  // namespace
}  // namespace tovin
