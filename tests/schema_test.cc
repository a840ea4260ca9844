/*
 * Tests the schema tables of the update code and the judgement of a copy by name between them.
 * Each accessor returns a StructureArray of FieldRow entries (name, type, length, decimals), and
 * the tests check the sizes, end names, allowed types, case-folded uniqueness and single rows of
 * each table. Further tests compare related tables: the two timesheet tables, transactions against
 * recurring transactions, and the previous layouts against this release's. The last tests feed
 * JudgeCopyByName, JudgeRebuiltTable, CopyByNameNote and ValueFits with cases whose reason texts
 * must match word for word. Folded and Pos are the helpers every test leans on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "update/schema/copy_by_name.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

// The engine matches names without regard to case, so duplicates are judged that way.
std::string Folded(std::string s) {
  // Casting through unsigned char keeps std::toupper defined for bytes above 127; "Ts_FaCode"
  // becomes "TS_FACODE", which then collides with a row spelled that way.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Gives the 1-based position of the first row whose name matches exactly, case included, or 0 when
// none does, so 0 means absent and callers index with pos - 1.
int Pos(const StructureArray& s, const std::string& name) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

// One row per current structure: its accessor, the row count it must return and the names at both
// ends; LockCnt is last in every table but System, where it sits at position 70 of 72.
static const struct {
  const char* label;
  StructureArray (*make)();
  size_t fields;
  const char* first;
  const char* last;
} kStructures[] = {
    {"System", ArrayStructureSystem, 72, "Sy_Name", "Sy_CcbApprovalStartDate"},
    {"Version", ArrayStructureVersion, 8, "Ve_VerNum", "LockCnt"},
    {"Family", ArrayStructureFamily, 29, "Del_Status", "LockCnt"},
    {"Address", ArrayStructureAddress, 14, "Del_Status", "LockCnt"},
    {"Email", ArrayStructureEmail, 16, "Del_Status", "LockCnt"},
    {"EmailAddress", ArrayStructureEmailAddress, 6, "Del_Status", "LockCnt"},
    {"Child", ArrayStructureChild, 19, "Del_Status", "LockCnt"},
    {"ChildPreschool", ArrayStructureChildPreschool, 13, "Del_Status", "LockCnt"},
    {"FeeLevy", ArrayStructureFeeLevy, 14, "Del_Status", "LockCnt"},
    {"RecurringTransaction", ArrayStructureRecurringTransaction, 12, "Del_Status", "LockCnt"},
    {"Transaction", ArrayStructureTransaction, 18, "Del_Status", "LockCnt"},
    {"ActualTs", ArrayStructureActualTs, 133, "Del_Status", "LockCnt"},
    {"CldBoTs", ArrayStructureCldBoTs, 129, "Del_Status", "LockCnt"},
};

// Sizes, ends, the type vocabulary and unique names, for every structure.
TEST(SchemaTest, EveryStructureIsWellFormed) {
  // The only DOUBLE fields allowed two decimals; every other DOUBLE must have none, so a new
  // two-decimal field has to be listed here.
  static const std::set<std::string> kTwoDecimals = {
      "Sy_MaxEligHrs", "Fe_AdmRndFee", "Fe_AdmMaxFee", "Ts_StdHrsMon", "Ts_StdHrsTue",
      "Ts_StdHrsWed",  "Ts_StdHrsThu", "Ts_StdHrsFri", "Ts_StdHrsTot", "Ts_NonStdHrsTot"};
  for (const auto& c : kStructures) {
    SCOPED_TRACE(c.label);
    StructureArray s = c.make();
    // On a size mismatch ASSERT leaves the whole test, so front() and back() never run on a wrong
    // or empty array, and the structures after it go unchecked in that run.
    ASSERT_EQ(c.fields, s.size());
    EXPECT_EQ(c.first, s.front().name);
    EXPECT_EQ(c.last, s.back().name);
    // LockCnt must be present even where it is not the last row.
    EXPECT_GT(Pos(s, "LockCnt"), 0);
    std::set<std::string> names;
    for (const FieldRow& r : s) {
      SCOPED_TRACE(r.name);
      // Names are compared folded, so "Ts_FaCode" and "TS_FACODE" in one table count as a
      // duplicate.
      EXPECT_TRUE(names.insert(Folded(r.name)).second) << "duplicate name";
      // Only five types pass; anything else, LOGICAL for one, falls to the final branch and fails.
      if (r.type == "CHARACTER") {
        EXPECT_TRUE(r.length >= 1 && r.length <= 200);
        EXPECT_EQ(0, r.decimals);
      } else if (r.type == "DOUBLE") {
        EXPECT_EQ(8, r.length);
        EXPECT_EQ(kTwoDecimals.count(r.name) ? 2 : 0, r.decimals);
      } else if (r.type == "INTEGER") {
        // Decimals are checked only for CHARACTER and DOUBLE rows.
        EXPECT_EQ(4, r.length);
      } else if (r.type == "SHORTINT") {
        EXPECT_EQ(2, r.length);
      } else if (r.type == "MEMO") {
        EXPECT_EQ(9, r.length);
      } else {
        ADD_FAILURE() << "type " << r.type;
      }
    }
  }
}

// Altering and shortening one returned array must leave a second call's array at its 8 rows with
// Ve_VerNum first, so each call hands out its own array.
TEST(SchemaTest, AccessorsHandOutSeparateCopies) {
  StructureArray a = ArrayStructureVersion();
  a[0].name = "Changed";
  a.pop_back();
  StructureArray b = ArrayStructureVersion();
  EXPECT_EQ("Ve_VerNum", b[0].name);
  EXPECT_EQ(8u, b.size());
}

// Spot checks of single rows, where a slip in a long table would go unnoticed.
TEST(SchemaTest, RowsAsTabled) {
  // pos is 1-based, as Pos returns it, so the row is s[pos - 1].
  static const struct {
    StructureArray (*make)();
    const char* name;
    int pos;
    const char* type;
    int length;
  } cases[] = {
      {ArrayStructureSystem, "LockCnt", 70, "SHORTINT", 2},
      {ArrayStructureSystem, "Sy_CcbApprovalId", 71, "CHARACTER", 15},
      {ArrayStructureSystem, "Sy_MaxHoursPerSession", 43, "DOUBLE", 8},
      {ArrayStructureSystem, "Sy_AbsLimit", 68, "SHORTINT", 2},
      {ArrayStructureVersion, "Ve_CaLabel", 7, "CHARACTER", 10},
      {ArrayStructureFamily, "Fa_Note", 18, "MEMO", 9},
      {ArrayStructureEmail, "Em_Subject", 7, "CHARACTER", 200},
      {ArrayStructureEmail, "Em_Size", 15, "INTEGER", 4},
      {ArrayStructureActualTs, "Ts_Note", 94, "MEMO", 9},
      {ArrayStructureActualTs, "Ts_OthSubOvrApply", 89, "CHARACTER", 1},
      {ArrayStructureActualTs, "Ts_Cic", 95, "SHORTINT", 2},
      {ArrayStructureCldBoTs, "Bo_Week", 3, "CHARACTER", 1},
      {ArrayStructureCldBoTs, "Ts_OthSubOvrApply", 110, "CHARACTER", 1},
      {ArrayStructureCldBoTs, "Ts_SubsidyConfirmed", 128, "CHARACTER", 1},
      {ArrayStructureRecurringTransaction, "Tr_Reference", 11, "CHARACTER", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StructureArray s = c.make();
    // ASSERT ends the test when the name has moved or vanished, before s[c.pos - 1] could index
    // with a position of 0.
    ASSERT_EQ(c.pos, Pos(s, c.name));
    EXPECT_EQ(c.type, s[c.pos - 1].type);
    EXPECT_EQ(c.length, s[c.pos - 1].length);
  }
}

TEST(SchemaTest, TimesheetsShareTheirTsFieldsAndOnlyActualHasAMemo) {
  StructureArray actual = ArrayStructureActualTs(), booking = ArrayStructureCldBoTs();
  std::map<std::string, FieldRow> in_actual;
  for (const FieldRow& r : actual) in_actual[r.name] = r;
  int shared = 0, memos = 0;
  for (const FieldRow& r : booking) {
    EXPECT_NE("MEMO", r.type) << r.name;
    // Only names starting with "Ts_" count as shared; a name shorter than three characters simply
    // fails the compare.
    if (r.name.compare(0, 3, "Ts_") != 0) continue;
    ++shared;
    auto it = in_actual.find(r.name);
    // A Ts_ field of the booking table missing from the actual table ends the test here.
    ASSERT_NE(it, in_actual.end()) << r.name;
    EXPECT_EQ(it->second.type, r.type) << r.name;
    EXPECT_EQ(it->second.length, r.length) << r.name;
    EXPECT_EQ(it->second.decimals, r.decimals) << r.name;
  }
  for (const FieldRow& r : actual) memos += r.type == "MEMO";
  // 125 of the booking table's 129 rows are Ts_ fields; Del_Status, Bo_Week and LockCnt are among
  // the four others.
  EXPECT_EQ(125, shared);
  EXPECT_EQ(1, memos);
  // The same field at different positions in the two tables, so nothing may match fields by
  // position.
  EXPECT_EQ(Pos(booking, "Ts_FsCode"), 4);
  EXPECT_EQ(Pos(actual, "Ts_FsCode"), 7);
}

TEST(SchemaTest, RecurringTransactionIsTheTransactionWithoutItsPostingFields) {
  StructureArray tran = ArrayStructureTransaction(), rec = ArrayStructureRecurringTransaction();
  // j advances only when the recurring row matches the current transaction row, so the recurring
  // table must be an ordered subsequence of the transaction table.
  size_t j = 0;
  for (const FieldRow& r : tran) {
    if (j < rec.size() && rec[j].name == r.name) {
      EXPECT_EQ(r.type, rec[j].type);
      EXPECT_EQ(r.length, rec[j].length);
      ++j;
    }
  }
  // j stops short when a recurring row is absent from the transaction table or comes out of order.
  EXPECT_EQ(rec.size(), j) << "rows out of order or foreign";
  EXPECT_EQ(0, Pos(rec, "Tr_TrDate"));
  EXPECT_EQ(0, Pos(rec, "Tr_ReceiptNo"));
}

// The previous layouts are what the conversions read: the markers of the old layout are
// there and the fields this release adds are not.
TEST(SchemaTest, PreviousStructuresHaveTheOldLayout) {
  // The arrays are held by value in a static table, so each accessor runs once, on first entry.
  static const struct {
    const char* label;
    StructureArray s;
    const char* present;
    const char* absent;
  } cases[] = {
      {"ActualTs", PreviousStructureActualTs(), "Ts_TotEstSubAmt", "Ts_EstCcbAmt"},
      {"ActualTs", PreviousStructureActualTs(), "Ts_TotActSubAmt", "Ts_JfaIndicator"},
      {"ActualTs", PreviousStructureActualTs(), "Ts_JfaMaxHrs", "Ts_24HrOverride"},
      {"ActualTs", PreviousStructureActualTs(), "Ts_Note", "Ts_JfaMaxHrsMon"},
      {"CldBoTs", PreviousStructureCldBoTs(), "Ts_JfaMaxHrs", "Ts_CcrAmt"},
      {"CldBoTs", PreviousStructureCldBoTs(), "Ts_OthSubAmt", "Ts_ActTotSubAmt"},
      {"FeeLevy", PreviousStructureFeeLevy(), "Fe_AdmFee", "Fe_AdmVarUnit"},
      {"FeeLevy", PreviousStructureFeeLevy(), "Fe_AdmUnit", "Fe_AdmFixedFee"},
      {"Family", PreviousStructureFamily(), "Fa_Code", "Fa_Email"},
      {"Child", PreviousStructureChild(), "Ch_Note", "Ch_EstimateCcr"},
      {"System", PreviousStructureSystem(), "Sy_AbsLimit", "Sy_JfaHourlyCap1"},
      {"Version", PreviousStructureVersion(), "Ve_BoLabel", "Ve_CaLabel"},
      {"Address", PreviousStructureAddress(false), "Ad_Name", "Ad_Code"},
      {"Address", PreviousStructureAddress(true), "Ad_Code", "Ad_Nothing"},
      {"Carer", PreviousStructureCarer(), "CA_VERNUM", "Ca_Nothing"},
      {"Folder", PreviousStructureFolder(), "FOLD_PATH", "Fo_Nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.present + " / " + c.absent);
    // Names such as Ad_Nothing belong to no layout, so those rows only prove the marker is
    // present.
    EXPECT_GT(Pos(c.s, c.present), 0);
    EXPECT_EQ(0, Pos(c.s, c.absent));
    EXPECT_EQ("LockCnt", c.s.back().name);
  }
}

// The structures a pass takes: any its copy by name converts without losing a value. What
// it refuses, and which fields start empty and which are dropped.
TEST(SchemaTest, JudgeCopyByNameTakesWhatTheCopyConvertsWithoutLoss) {
  const StructureArray current = ArrayStructureActualTs();
  const StructureArray rules = RuleFieldsOf("ActualTs.adt");
  // Inserts at index 1, just after the first row, so the added row is never the last one.
  auto with = [](StructureArray s, FieldRow row) {
    s.insert(s.begin() + 1, row);
    return s;
  };
  auto without = [](StructureArray s, std::initializer_list<const char*> names) {
    for (const char* name : names)
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i].name == name) s.erase(s.begin() + i);
    return s;
  };
  // The whole row is replaced, so this can rename a field as well as retype it.
  auto retyped = [](StructureArray s, const char* name, FieldRow row) {
    for (FieldRow& r : s)
      if (r.name == name) r = row;
    return s;
  };
  // Only the second row's name is folded, to show matching ignores case.
  StructureArray lower_case = current;
  lower_case[1].name = Folded(lower_case[1].name);
  StructureArray reversed = current;
  std::reverse(reversed.begin(), reversed.end());
  // For "many problems", with inserts each row at index 1, so the table reads G h, E f, C d, A b;
  // the reason names the first three in table order and counts the fourth as "(and 1 more)". For
  // "twice" the reason spells the field as this release does, not as the added row does.
  const struct {
    const char* label;
    StructureArray table;
    const char* reason;  // nullptr: converts
    // All three lists are compared as ordered vectors, so the order JudgeCopyByName fills them in
    // is part of what is tested.
    std::vector<std::string> starting_empty, dropped, value_checks;
  } cases[] = {
      {"this release's", current, nullptr, {}, {}, {}},
      {"names in other capitals, fields in another order",
       with(lower_case, {"Ts_Old", "CHARACTER", 3, 0}),
       nullptr,
       {},
       {"Ts_Old"},
       {}},
      {"an older one without a field this release has",
       without(current, {"Ts_24HrBal"}),
       nullptr,
       {"Ts_24HrBal"},
       {},
       {}},
      {"reversed", reversed, nullptr, {}, {}, {}},
      {"a text field wider than this release's: its values decide",
       retyped(current, "Ts_FaCode", {"Ts_FaCode", "CHARACTER", 9, 0}),
       nullptr,
       {},
       {},
       {"Ts_FaCode"}},
      {"a narrower text field and an INTEGER into a DOUBLE",
       retyped(retyped(current, "Ts_FaCode", {"Ts_FaCode", "CHARACTER", 2, 0}), "Ts_StdFee",
               {"Ts_StdFee", "INTEGER", 4, 0}),
       nullptr,
       {},
       {},
       {}},
      {"a DOUBLE into a SHORTINT and a memo into a CHARACTER: their values decide",
       retyped(retyped(current, "Ts_Cic", {"Ts_Cic", "DOUBLE", 8, 0}), "Ts_FsCode",
               {"Ts_FsCode", "MEMO", 9, 0}),
       nullptr,
       {},
       {},
       {"Ts_FsCode", "Ts_Cic"}},
      {"a field of an earlier layout the rules read, kept as a number",
       with(current, {"Ts_JfaMaxHrs", "INTEGER", 4, 0}),
       nullptr,
       {},
       {"Ts_JfaMaxHrs"},
       {}},
      {"a field of an earlier layout the rules read, as text",
       with(current, {"Ts_JfaMaxHrs", "CHARACTER", 8, 0}),
       "the field Ts_JfaMaxHrs is CHARACTER 8, which the copy cannot convert into the DOUBLE 8 "
       "its conversion reads",
       {},
       {},
       {}},
      {"renamed by one character",
       retyped(current, "Ts_24HrBal", {"Ts_24HrBaI", "DOUBLE", 8, 0}),
       "the field Ts_24HrBaI is unknown and differs in one character from Ts_24HrBal (DOUBLE 8), "
       "which is missing: a damaged or renamed field, whose values the copy would lose",
       {},
       {},
       {}},
      {"a rule's field renamed by one character",
       retyped(PreviousStructureActualTs(), "Ts_TotActSubAmt", {"Ts_TotActSubAmu", "DOUBLE", 8, 0}),
       "the field Ts_TotActSubAmu is unknown and differs in one character from Ts_TotActSubAmt "
       "(DOUBLE 8), which is missing: a damaged or renamed field, whose values the copy would "
       "lose",
       {},
       {},
       {}},
      {"one character apart but of another length: two fields",
       retyped(current, "Ts_24HrBal", {"Ts_24HrBaI", "DOUBLE", 4, 0}),
       nullptr,
       {"Ts_24HrBal"},
       {"Ts_24HrBaI"},
       {}},
      {"a byte no field name holds",
       with(current, {"Ts_Fa\x01"
                      "Code",
                      "CHARACTER", 5, 0}),
       "the field name \"Ts_Fa\\x01Code\" holds characters a field name cannot hold",
       {},
       {},
       {}},
      {"a blank in a name",
       with(current, {"Ts Old", "CHARACTER", 5, 0}),
       "the field name \"Ts Old\" holds characters a field name cannot hold",
       {},
       {},
       {}},
      {"twice",
       with(current, {"TS_FACODE", "CHARACTER", 5, 0}),
       "the field Ts_FaCode appears twice",
       {},
       {},
       {}},
      {"text into a number",
       retyped(current, "Ts_StdFee", {"Ts_StdFee", "CHARACTER", 8, 0}),
       "the field Ts_StdFee is CHARACTER 8, which the copy cannot convert into this release's "
       "DOUBLE 8",
       {},
       {},
       {}},
      {"a type the copy does not convert, where it would have to",
       retyped(current, "Ts_AtSchool", {"Ts_AtSchool", "LOGICAL", 1, 0}),
       "the field Ts_AtSchool is LOGICAL 1, which the copy cannot convert into this release's "
       "CHARACTER 1",
       {},
       {},
       {}},
      {"a type the copy does not convert, dropped",
       with(current, {"Ts_Flag", "LOGICAL", 1, 0}),
       nullptr,
       {},
       {"Ts_Flag"},
       {}},
      {"many problems",
       with(with(with(with(current, {"A b", "CHARACTER", 1, 0}), {"C d", "CHARACTER", 1, 0}),
                 {"E f", "CHARACTER", 1, 0}),
            {"G h", "CHARACTER", 1, 0}),
       "the field name \"G h\" holds characters a field name cannot hold; the field name \"E f\" "
       "holds characters a field name cannot hold; the field name \"C d\" holds characters a "
       "field name cannot hold (and 1 more)",
       {},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Seeded so that an accepted table must leave the reason unwritten.
    std::string reason = "untouched";
    // A fresh CopyByName per case, so no list carries over between cases.
    CopyByName copy;
    EXPECT_EQ(c.reason == nullptr, JudgeCopyByName(c.table, current, rules, copy, reason));
    EXPECT_EQ(c.reason ? c.reason : "untouched", reason);
    // For a refused table the copy's lists are not compared.
    if (c.reason) continue;
    EXPECT_EQ(c.starting_empty, copy.starting_empty);
    EXPECT_EQ(c.dropped, copy.dropped);
    std::vector<std::string> checked;
    // Value checks are compared by field name only.
    for (const auto& v : copy.value_checks) checked.push_back(v.name);
    EXPECT_EQ(c.value_checks, checked);
  }

  // The previous release's timesheets: this release's new fields start empty, the old
  // layout's are dropped once the rules have read them.
  CopyByName copy;
  std::string reason;
  ASSERT_TRUE(JudgeRebuiltTable("actualts.ADT", PreviousStructureActualTs(), copy, reason));
  // Against the previous timesheet layout, 32 fields of this release have no source and start
  // empty.
  EXPECT_EQ(32u, copy.starting_empty.size());
  EXPECT_EQ(std::vector<std::string>({"Ts_JfaMaxHrs", "Ts_TotEstSubAmt", "Ts_TotActSubAmt"}),
            copy.dropped);
  // The comma operator runs JudgeRebuiltTable first, discards its result, then formats the reused
  // copy; the note holds only the two Version fields, so the timesheet lists from the call before
  // must not carry over.
  EXPECT_EQ("starting empty: Ve_BoLabel, Ve_CaLabel",
            (JudgeRebuiltTable("Version.adt",
                               without(ArrayStructureVersion(), {"Ve_BoLabel", "Ve_CaLabel"}), copy,
                               reason),
             CopyByNameNote(copy)));
}

// A value fits where the copy puts it when nothing of it is lost.
TEST(SchemaTest, ValueFits) {
  auto text = [](const char* t) {
    FieldValue v;
    v.SetText(t);
    return v;
  };
  auto number = [](double n) {
    FieldValue v;
    v.SetNumber(n);
    return v;
  };
  // Trailing blanks are not counted but leading ones are: "abc  " fits CHARACTER 3, while " abc"
  // is a text of 4 characters. SHORTINT takes -32768 to 32767; INTEGER takes whole numbers up to
  // 2147483647, so 2147483648 and 1.5 are refused.
  const struct {
    FieldValue value;
    FieldRow into;
    const char* why;  // nullptr: fits
  } cases[] = {
      {text("abc  "), {"F", "CHARACTER", 3, 0}, nullptr},
      {text("abcd"), {"F", "CHARACTER", 3, 0}, "a text of 4 characters"},
      {text(" abc"), {"F", "CHARACTER", 3, 0}, "a text of 4 characters"},
      {text("abcdef"), {"F", "MEMO", 9, 0}, nullptr},
      {FieldValue(), {"F", "CHARACTER", 1, 0}, nullptr},
      {number(32767), {"F", "SHORTINT", 2, 0}, nullptr},
      {number(-32768), {"F", "SHORTINT", 2, 0}, nullptr},
      {number(32768), {"F", "SHORTINT", 2, 0}, "the number 32768"},
      {number(1.5), {"F", "INTEGER", 4, 0}, "the number 1.5"},
      {number(2147483647), {"F", "INTEGER", 4, 0}, nullptr},
      {number(2147483648.0), {"F", "INTEGER", 4, 0}, "the number 2147483648"},
      {number(1e300), {"F", "DOUBLE", 8, 0}, nullptr},
  };
  for (const auto& c : cases) {
    // The trace joins type, text and number, so a failing case shows which value it was.
    SCOPED_TRACE(c.into.type + " " + c.value.text + std::to_string(c.value.number));
    // Seeded so that a value that fits must leave the reason unwritten.
    std::string why = "untouched";
    EXPECT_EQ(c.why == nullptr, ValueFits(c.value, c.into, why));
    EXPECT_EQ(c.why ? c.why : "untouched", why);
  }
}

}  // namespace
}  // namespace tovin
