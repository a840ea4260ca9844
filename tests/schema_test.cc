#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "update/schema/previous.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

// The engine matches names without regard to case, so duplicates are judged that way.
std::string Folded(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

int Pos(const StructureArray& s, const std::string& name) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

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
  static const std::set<std::string> kTwoDecimals = {
      "Sy_MaxEligHrs", "Fe_AdmRndFee", "Fe_AdmMaxFee", "Ts_StdHrsMon", "Ts_StdHrsTue",
      "Ts_StdHrsWed",  "Ts_StdHrsThu", "Ts_StdHrsFri", "Ts_StdHrsTot", "Ts_NonStdHrsTot"};
  for (const auto& c : kStructures) {
    SCOPED_TRACE(c.label);
    StructureArray s = c.make();
    ASSERT_EQ(c.fields, s.size());
    EXPECT_EQ(c.first, s.front().name);
    EXPECT_EQ(c.last, s.back().name);
    EXPECT_GT(Pos(s, "LockCnt"), 0);
    std::set<std::string> names;
    for (const FieldRow& r : s) {
      SCOPED_TRACE(r.name);
      EXPECT_TRUE(names.insert(Folded(r.name)).second) << "duplicate name";
      if (r.type == "CHARACTER") {
        EXPECT_TRUE(r.length >= 1 && r.length <= 200);
        EXPECT_EQ(0, r.decimals);
      } else if (r.type == "DOUBLE") {
        EXPECT_EQ(8, r.length);
        EXPECT_EQ(kTwoDecimals.count(r.name) ? 2 : 0, r.decimals);
      } else if (r.type == "INTEGER") {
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
    if (r.name.compare(0, 3, "Ts_") != 0) continue;
    ++shared;
    auto it = in_actual.find(r.name);
    ASSERT_NE(it, in_actual.end()) << r.name;
    EXPECT_EQ(it->second.type, r.type) << r.name;
    EXPECT_EQ(it->second.length, r.length) << r.name;
    EXPECT_EQ(it->second.decimals, r.decimals) << r.name;
  }
  for (const FieldRow& r : actual) memos += r.type == "MEMO";
  EXPECT_EQ(125, shared);
  EXPECT_EQ(1, memos);
  EXPECT_EQ(Pos(booking, "Ts_FsCode"), 4);
  EXPECT_EQ(Pos(actual, "Ts_FsCode"), 7);
}

TEST(SchemaTest, RecurringTransactionIsTheTransactionWithoutItsPostingFields) {
  StructureArray tran = ArrayStructureTransaction(), rec = ArrayStructureRecurringTransaction();
  size_t j = 0;
  for (const FieldRow& r : tran) {
    if (j < rec.size() && rec[j].name == r.name) {
      EXPECT_EQ(r.type, rec[j].type);
      EXPECT_EQ(r.length, rec[j].length);
      ++j;
    }
  }
  EXPECT_EQ(rec.size(), j) << "rows out of order or foreign";
  EXPECT_EQ(0, Pos(rec, "Tr_TrDate"));
  EXPECT_EQ(0, Pos(rec, "Tr_ReceiptNo"));
}

// The previous layouts are what the conversions read: the markers of the old layout are
// there and the fields this release adds are not.
TEST(SchemaTest, PreviousStructuresHaveTheOldLayout) {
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
    EXPECT_GT(Pos(c.s, c.present), 0);
    EXPECT_EQ(0, Pos(c.s, c.absent));
    EXPECT_EQ("LockCnt", c.s.back().name);
  }
}

// Which structures a pass takes: the previous one, or this release's for a table converted
// before; the layout is judged by the fields only this release has.
TEST(SchemaTest, ConvertibleStructureTakesThePreviousOrThisReleasesLayout) {
  const StructureArray previous = PreviousStructureActualTs(), current = ArrayStructureActualTs();
  auto with = [](StructureArray s, FieldRow row) {
    s.insert(s.begin() + 1, row);
    return s;
  };
  auto without = [](StructureArray s, const char* name) {
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i].name == name) s.erase(s.begin() + i);
    return s;
  };
  StructureArray lower_case = previous;
  lower_case[1].name = Folded(lower_case[1].name);
  StructureArray other_kind(PreviousStructureFamily());
  static const char kMixedUp[] =
      "the field Ts_WeekEnd is missing; the field Ts_FaCode is missing; the field Ts_ChCode is "
      "missing (and 124 more)";
  const struct {
    const char* label;
    StructureArray table;
    const char* reason;  // nullptr: convertible
  } cases[] = {
      {"previous", previous, nullptr},
      {"this release's", current, nullptr},
      {"names in other capitals", lower_case, nullptr},
      {"converted, keeping a field of the previous layout",
       with(current, {"Ts_JfaMaxHrs", "DOUBLE", 8, 0}), nullptr},
      {"converted, one new field lost", without(current, "Ts_24HrBal"),
       "the field Ts_24HrBal is missing"},
      {"previous, one old field lost", without(previous, "Ts_TotEstSubAmt"),
       "the field Ts_TotEstSubAmt is missing"},
      // Half of this release's layout is no layout a pass knows.
      {"previous, one new field gained", with(previous, {"Ts_24HrBal", "DOUBLE", 8, 0}),
       "the field Ts_24HrOverride is missing; the field Ts_JfaIndicator is missing; the field "
       "Ts_JfaMaxHrsMon is missing (and 28 more)"},
      {"a field of another kind", with(previous, {"Ts_Note2", "MEMO", 9, 0}),
       "the field Ts_Note2 is unknown"},
      {"a field of this release's with another length",
       with(without(current, "Ts_24HrBal"), {"Ts_24HrBal", "DOUBLE", 4, 0}),
       "the field Ts_24HrBal is DOUBLE 4, expected DOUBLE 8"},
      {"another table altogether", other_kind, kMixedUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string reason = "untouched";
    EXPECT_EQ(c.reason == nullptr, ConvertibleStructure(c.table, previous, current, reason));
    EXPECT_EQ(c.reason ? c.reason : "untouched", reason);
  }
}

}  // namespace
}  // namespace tovin
