// The override code routine, as support computes it by hand (docs/override-code.md), and
// the version stamps on real tables.
#include "update/versions/override_code.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "install_fixture.h"
#include "update/tables/dbserver.h"
#include "update/tables/rebuild.h"
#include "update/ui/scripted_view.h"
#include "update/versions/override_code_dialog.h"
#include "update/window/app.h"

namespace tovin {
namespace {

// Each case pairs a date with its expected code. 2000-01-01 gives the shortest code checked, five
// characters, and 2099-09-29 the longest, eleven.
TEST(OverrideCode, CodesOfDates) {
  static const struct {
    int y, m, d;
    const char* code;
  } cases[] = {
      {2026, 12, 11, "MKSMX4165"},   // (11+12+62) * (26+12+11) = 85 * 49
      {2014, 11, 6, "LPTQX3193"},    // (61+01+41) * (14+11+06) = 103 * 31
      {2000, 1, 1, "LLX22"},         // (10+00+01) * (00+01+01) = 11 * 2
      {2099, 9, 29, "LOTNNX29866"},  // (90+29+99) * (99+09+29) = 218 * 137: eleven characters
  };
  for (const auto& c : cases) {
    std::string code = KW_OverrideCode(Date::FromYmd(c.y, c.m, c.d));
    EXPECT_EQ(c.code, code) << c.y << "-" << c.m << "-" << c.d;
    // Eleven characters is the bound every code must meet; the 2099 case reaches it exactly.
    EXPECT_LE(code.size(), 11u);
  }
}

// The cases show case is ignored, surrounding spaces are trimmed and '-' is taken where 'X'
// stands. A changed digit, a dropped character, an extra digit or an empty entry is refused.
TEST(OverrideCode, Validation) {
  const Date day = Date::FromYmd(2026, 12, 11);
  static const struct {
    const char* entered;
    bool valid;
  } cases[] = {
      {"MKSMX4165", true}, {"mksmx4165", true}, {"  MKSMX4165  ", true},
      {"MKSM-4165", true}, {"mksm-4165", true}, {"MKSMX4166", false},
      {"MKSM4165", false}, {"", false},         {"MKSMX41650", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.valid, KW_ValidOverrideCode(c.entered, day)) << c.entered;
  // The same code one day later is refused, so a code holds only for its own date.
  EXPECT_FALSE(KW_ValidOverrideCode("MKSMX4165", Date::FromYmd(2026, 12, 12)));
}

// The dialog stays open between wrong codes: one prompt, its boxes shown from inside it, the
// entry limited to 15 characters, and the fourth OK closes it refused.
TEST(OverrideCodeDialog, OneDialogForAllTries) {
  const Date today = Date::FromYmd(2026, 12, 11);
  // Computed from today, so the cases follow the routine rather than a fixed string.
  const std::string right = KW_OverrideCode(today);
  static const struct {
    const char* label;
    // A nullopt answer is a Cancel; every other answer is text entered before an OK.
    std::vector<std::optional<std::string>> answers;
    // result is ShowModal's return, 1 accepted and 0 refused; oks counts the OK presses the view
    // saw.
    int result, oks;
    std::vector<std::string> owned_boxes;
  } cases[] = {
      {"right at once", {right}, 1, 1, {}},
      {"two wrong, then right",
       {"A", "B", right},
       1,
       3,
       {"Invalid override code.", "Invalid override code."}},
      {"right after 15 characters", {right + std::string(15 - right.size(), ' ') + "Z"}, 1, 1, {}},
      {"wrong, then Cancel", {"A", std::nullopt}, 0, 1, {"Invalid override code."}},
      {"fourth OK",
       {"A", "B", "C", right},
       0,
       4,
       {"Invalid override code.", "Invalid override code.", "Invalid override code.",
        "You have exceeded the number of allowable attempts to enter the override code."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedView view;
    // The view hands out these answers in order, one for each time the dialog asks.
    view.override_answers.assign(c.answers.begin(), c.answers.end());
    OverrideCodeDialog dialog(view, today, false);
    // The caption is given with outer spaces; the prompt shows it trimmed.
    dialog.Setup("  Kelvora Tovin (CCMS) Data Update  ");
    EXPECT_EQ(c.result, dialog.ShowModal());
    // One prompt however many tries, because the dialog stays open between wrong codes.
    EXPECT_EQ(1u, view.override_prompts.size());
    EXPECT_EQ("Kelvora Tovin (CCMS) Data Update", view.override_prompts[0]);
    EXPECT_EQ(c.oks, view.override_oks);
    std::vector<std::string> owned;
    // Every box shown while the dialog is open must carry the dialog's title; their texts are
    // compared in order.
    for (const ScriptedView::Box& b : view.override_owned_boxes) {
      EXPECT_EQ("Special Override Code", b.title);
      owned.push_back(b.text);
    }
    EXPECT_EQ(c.owned_boxes, owned);
  }
}

// A stamp is in place only once its commit reached the disk: a commit whose sync fails
// fails the stamp naming the table and the system's reason; the next try writes it.
TEST(VersionStamps, AStampWhoseCommitFailsIsNotReportedWritten) {
  // The plain fixture, with an engine made here, so the test controls the connection and each
  // table by hand.
  testing_fixture::Installation inst;
  TableEngine engine(inst.fs);
  std::string m;
  ASSERT_TRUE(engine.AdsConnectToServer(inst.data_path, "L", 0, m)) << m;
  const std::string version = inst.System() + "/Version.adt";
  const std::string carer = inst.Dat() + "/A/Carer.adt";
  inst.fs.AddDir(inst.Dat() + "/A");
  // Each table gets one record whose first field is "6.50". CloseChecked puts any close failure
  // into m.
  auto make = [&](const std::string& path, const StructureArray& fields) {
    (void)inst.fs.Erase(path);
    ASSERT_TRUE(engine.AdsCreateTable(fields, path, m)) << m;
    KW_DbServer db(path, false, inst.fs);
    ASSERT_TRUE(db.Append());
    ASSERT_TRUE(db.FieldPut(1, "6.50"));
    ASSERT_TRUE(db.CloseChecked(m)) << m;
  };
  make(version, {{"Ve_VerNum", "CHARACTER", 8, 0}, {"Ve_BoLabel", "CHARACTER", 10, 0}});
  make(carer, {{"CA_VERNUM", "CHARACTER", 8, 0}});

  ScriptedView view;
  UpdateEnv env = inst.Env();
  env.tables = nullptr;  // the table layer itself
  CM_App app(view, env);
  // Built directly so the two stamp methods can be called without a whole run; Setup must succeed
  // first.
  UpdateDialog dialog(app, view, env);
  ASSERT_TRUE(dialog.Setup());
  const struct {
    const char* label;
    std::string table;
    std::function<bool(std::string&)> stamp;
  } cases[] = {
      {"system", version, [&](std::string& msg) { return dialog.UpdateSystemVersionNumber(msg); }},
      {"data folder", carer,
       [&](std::string& msg) { return dialog.UpdateFolderVersionNumber(inst.Dat() + "/A", msg); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Only the next sync fails, re-armed for each case; the second try below runs without a
    // failure.
    inst.fs.FailNth(FsOp::kSync, 1);
    std::string message;
    EXPECT_FALSE(c.stamp(message));
    // find returning 0 means the message begins with these words and the table's path.
    EXPECT_EQ(0u, message.find("Unable to save the version number in " + c.table + ": "))
        << message;
    EXPECT_NE(std::string::npos, message.find(OsErrorText(EIO))) << message;

    message.clear();
    // The retry succeeds, which shows the earlier failure left nothing that blocks a later write.
    ASSERT_TRUE(c.stamp(message)) << message;
    // Writes never synced are thrown away, so reading 7.04 after this proves the stamp reached the
    // disk.
    inst.fs.DropUnsyncedData();
    KW_DbServer db(c.table, false, inst.fs);
    db.GoTop();
    // Padded to the field's 8 characters.
    EXPECT_EQ("7.04    ", db.FieldGet(1).text);
  }
  engine.AdsDisconnectConnection();
}

}  // namespace
}  // namespace tovin
