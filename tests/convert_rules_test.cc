// The record rules of every rebuilt table, driven through their steps over an in-memory
// folder holding tables in the previous layout.
#include <gtest/gtest.h>

#include <cmath>

#include "convert_fake.h"
#include "shared/numbers.h"
#include "update/convert/record_rules.h"
#include "update/convert/steps.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

using fake::N;
using fake::Record;
using fake::T;

// Each test adds one table in a given layout, runs one step over '/d' and reads the table back.
// Tests with cases assign a fresh Store to store_ first, since otherwise the new table would sit
// beside files from the previous case.
class ConvertRulesTest : public ::testing::Test {
 protected:
  using Step = bool (*)(ConvertContext&, const std::string&, std::string&);

  // Converts one table holding records with step and returns its records afterwards.
  std::vector<Record> Convert(Step step, const char* file, const StructureArray& old_structure,
                              const std::vector<Record>& records) {
    store_.Add(Path(file), old_structure, records);
    std::string message;
    // EXPECT rather than ASSERT, so a failed step still returns what the table holds for the
    // checks that follow.
    EXPECT_TRUE(step(ctx_, "/d", message)) << message;
    return store_.Read(Path(file));
  }
  static std::string Path(const char* file) { return std::string("/d/") + file; }

  fake::Store store_;
  NullProgress progress_;
  ConvertContext ctx_{store_, progress_};
};

// Both helpers throw through at() when the field is missing from the converted record.
double Num(const Record& r, const char* name) { return r.at(name).number; }
std::string Text(const Record& r, const char* name) { return r.at(name).text; }

// These rows bear out the following rules. A session maximum of 0.004 or less becomes 12, while
// 0.005 stays. With a date after 20150105, a cap below 0.005 becomes 99 and the rates stay. A
// blank date or 20150105 itself gives date 20150105, cap1 99 and cap2 8 whatever they held, and
// base rate 4.10. It also gives absence limit 42 with warning 37 when the limit was 0; a limit of
// 10 keeps itself and its warning.
TEST_F(ConvertRulesTest, SystemRatesCapsSessionHoursAndAbsenceLimits) {
  static const struct {
    const char* label;
    double session, cap1, cap2;
    const char* date;
    double limit, warning;
    // expected
    double e_session, e_cap1, e_cap2;
    const char* e_date;
    double e_base, e_limit, e_warning;
  } cases[] = {
      {"session 0", 0, 5, 5, "20160101", 0, 0, 12, 5, 5, "20160101", 3, 0, 0},
      {"session -1", -1, 5, 5, "20160101", 0, 0, 12, 5, 5, "20160101", 3, 0, 0},
      {"session 0.004", 0.004, 5, 5, "20160101", 0, 0, 12, 5, 5, "20160101", 3, 0, 0},
      {"session 0.005 kept", 0.005, 5, 5, "20160101", 0, 0, 0.005, 5, 5, "20160101", 3, 0, 0},
      {"session 7.5 kept", 7.5, 5, 5, "20160101", 0, 0, 7.5, 5, 5, "20160101", 3, 0, 0},
      {"day after, caps 0", 7.5, 0, 0, "20150106", 0, 0, 7.5, 99, 99, "20150106", 3, 0, 0},
      {"blank date, caps 0", 7.5, 0, 0, "", 0, 0, 7.5, 99, 8, "20150105", 4.10, 42, 37},
      {"blank date keeps limit", 7.5, 0, 0, "", 10, 0, 7.5, 99, 8, "20150105", 4.10, 10, 0},
      {"the date itself", 7.5, 50, 50, "20150105", 0, 0, 7.5, 99, 8, "20150105", 4.10, 42, 37},
      {"a year later", 7.5, 50, 50, "20160105", 0, 0, 7.5, 50, 50, "20160105", 3, 0, 0},
      {"cap 0.004 is zero", 7.5, 0.004, 1, "20160105", 0, 0, 7.5, 99, 1, "20160105", 3, 0, 0},
  };
  // The old table lacks the session and cap fields; a table that has them keeps them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    store_ = fake::Store();
    auto rows = Convert(UpdateSystemFile, "System.adt", ArrayStructureSystem(),
                        {{{"Sy_MaxHoursPerSession", N(c.session)},
                          {"Sy_JfaHourlyCap1", N(c.cap1)},
                          {"Sy_JfaHourlyCap2", N(c.cap2)},
                          {"Sy_BaseRateDate", T(c.date)},
                          {"Sy_BaseRate1", N(3)},
                          {"Sy_JfaRate1", N(3)},
                          {"Sy_AbsLimit", N(c.limit)},
                          {"Sy_AbsWarning", N(c.warning)}}});
    ASSERT_EQ(1u, rows.size());
    const Record& r = rows[0];
    EXPECT_DOUBLE_EQ(c.e_session, Num(r, "Sy_MaxHoursPerSession"));
    EXPECT_DOUBLE_EQ(c.e_cap1, Num(r, "Sy_JfaHourlyCap1"));
    EXPECT_DOUBLE_EQ(c.e_cap2, Num(r, "Sy_JfaHourlyCap2"));
    EXPECT_EQ(std::string(c.e_date), TrimRight(Text(r, "Sy_BaseRateDate")));
    // The rates of 5 January 2015 are installed or every rate stays as it was.
    const bool installed = c.e_base != 3;
    EXPECT_DOUBLE_EQ(c.e_base, Num(r, "Sy_BaseRate1"));
    EXPECT_DOUBLE_EQ(installed ? 4.10 : 0, Num(r, "Sy_BaseRate2"));
    EXPECT_DOUBLE_EQ(installed ? 1.00 : 3, Num(r, "Sy_JfaRate1"));
    EXPECT_DOUBLE_EQ(c.e_limit, Num(r, "Sy_AbsLimit"));
    EXPECT_DOUBLE_EQ(c.e_warning, Num(r, "Sy_AbsWarning"));
  }
}

TEST_F(ConvertRulesTest, OldSystemTableGetsTheNewFieldsFilled) {
  // 20140701 is before 20150105, so the session maximum becomes 12 and cap2 becomes 8. The record
  // holds every field of the new structure, and Sy_CcbApprovalId is the 15 blanks of a fresh
  // character field.
  auto rows = Convert(UpdateSystemFile, "System.adt", PreviousStructureSystem(),
                      {{{"Sy_Name", T("Northside FDC")}, {"Sy_BaseRateDate", T("20140701")}}});
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(ArrayStructureSystem().size(), rows[0].size());
  EXPECT_DOUBLE_EQ(12, Num(rows[0], "Sy_MaxHoursPerSession"));
  EXPECT_DOUBLE_EQ(8, Num(rows[0], "Sy_JfaHourlyCap2"));
  EXPECT_EQ("Northside FDC", TrimRight(Text(rows[0], "Sy_Name")));
  EXPECT_EQ(std::string(15, ' '), Text(rows[0], "Sy_CcbApprovalId"));
}

// A null before leaves the field unset, which is needed where the old layout lacks the field.
// Values are compared after TrimRight, so 'family e-mail blank' expects an all-blank field to come
// out empty.
TEST_F(ConvertRulesTest, OneFlagRulesFillOnlyBlanks) {
  static const struct {
    const char* label;
    Step step;
    const char* file;
    StructureArray (*old_structure)();
    const char* field;
    const char* before;
    const char* after;
  } cases[] = {
      {"version blank", UpdateVersionFile, "Version.adt", ArrayStructureVersion, "Ve_CaLabel", "",
       "Educator"},
      {"version kept", UpdateVersionFile, "Version.adt", ArrayStructureVersion, "Ve_CaLabel",
       "Carer", "Carer"},
      {"version absent", UpdateVersionFile, "Version.adt", PreviousStructureVersion, "Ve_CaLabel",
       nullptr, "Educator"},
      {"family flag blank", UpdateFamilyFile, "Family.adt", ArrayStructureFamily,
       "Fa_DoNotEmailReports", " ", "N"},
      {"family flag kept", UpdateFamilyFile, "Family.adt", ArrayStructureFamily,
       "Fa_DoNotEmailReports", "Y", "Y"},
      {"family e-mail blank", UpdateFamilyFile, "Family.adt", PreviousStructureFamily, "Fa_Email",
       nullptr, ""},
      {"family e-mail kept", UpdateFamilyFile, "Family.adt", ArrayStructureFamily, "Fa_Email",
       "ann@example.com", "ann@example.com"},
      {"child blank", UpdateChildFile, "Child.adt", PreviousStructureChild, "Ch_EstimateCcr",
       nullptr, "N"},
      {"child kept", UpdateChildFile, "Child.adt", ArrayStructureChild, "Ch_EstimateCcr", "Y", "Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    store_ = fake::Store();
    Record rec;
    if (c.before) rec[c.field] = T(c.before);
    auto rows = Convert(c.step, c.file, c.old_structure(), {rec});
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(std::string(c.after), TrimRight(Text(rows[0], c.field)));
  }
}

// In the old layout a W fee moves to the fixed fee and any other unit to the variable fee, rounded
// to cents (12.345 gives 12.35). The variable unit becomes H for W and the old unit otherwise,
// lower-case w included. A record already in the new layout keeps its split values, zeros too.
TEST_F(ConvertRulesTest, FeeLevySplit) {
  static const struct {
    const char* label;
    double fee;
    const char* unit;
    const char* var_unit;  // nullptr: old layout without the split fields
    double fixed, var_fee;
    const char* e_var_unit;
    double e_fixed, e_var;
  } cases[] = {
      {"weekly", 12.345, "W", nullptr, 0, 0, "H", 12.35, 0},
      {"hourly", 12.345, "H", nullptr, 0, 0, "H", 0, 12.35},
      {"lowercase w is variable", 5, "w", nullptr, 0, 0, "w", 0, 5},
      {"blank unit", 5, " ", nullptr, 0, 0, "", 0, 5},
      {"already split, zeros kept", 20, "W", "H", 0, 0, "H", 0, 0},
      {"already split, values kept", 20, "W", "D", 3, 4, "D", 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    store_ = fake::Store();
    Record rec{{"Fe_AdmFee", N(c.fee)}, {"Fe_AdmUnit", T(c.unit)}};
    if (c.var_unit) {
      rec["Fe_AdmVarUnit"] = T(c.var_unit);
      rec["Fe_AdmFixedFee"] = N(c.fixed);
      rec["Fe_AdmVarFee"] = N(c.var_fee);
      rec["Fe_AdmMinFee"] = N(7);
    }
    auto rows = Convert(UpdateFeeLevyFile, "FeeLevy.adt",
                        c.var_unit ? ArrayStructureFeeLevy() : PreviousStructureFeeLevy(), {rec});
    ASSERT_EQ(1u, rows.size());
    const Record& r = rows[0];
    EXPECT_DOUBLE_EQ(c.e_fixed, Num(r, "Fe_AdmFixedFee"));
    EXPECT_DOUBLE_EQ(c.e_var, Num(r, "Fe_AdmVarFee"));
    EXPECT_EQ(std::string(c.e_var_unit), TrimRight(Text(r, "Fe_AdmVarUnit")));
    // Fe_AdmMinFee is set only for new-layout records, so old-layout ones show the 0 of a fresh
    // numeric field.
    EXPECT_DOUBLE_EQ(c.var_unit ? 7 : 0, Num(r, "Fe_AdmMinFee"));
    EXPECT_DOUBLE_EQ(c.fee, Num(r, "Fe_AdmFee"));
    // The old fee and unit are left untouched; the unit is compared without trimming, so ' ' must
    // stay ' '.
    EXPECT_EQ(std::string(c.unit), Text(r, "Fe_AdmUnit"));
  }
}

// --- timesheets --------------------------------------------------------------------------

const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Builds the field name for a day: F("Ts_StdHrs", 0) is "Ts_StdHrsMon", with day indexes 0 to 6
// running from Monday.
std::string F(const char* stem, int day) { return std::string(stem) + kDays[day]; }

// In the first case 30 hours are spent in day order, 8, 8, 8, then the 6 left on Thursday, and
// each day with JFA hours gets maximum 12, indicator D and day flag Y. A day over 12 hours takes
// indicator S and its own hours as maximum, like Monday's 10 + 14 = 24 in the second case, while
// exactly 12 stays D. A negative weekly maximum counts by its size (-20 spends 8, 8, 4), and so do
// negative day hours (-4 counts as 4).
TEST_F(ConvertRulesTest, JfaDerivation) {
  static const struct {
    const char* label;
    double weekly;
    double std_hrs[5];
    double non_std[7];
    double jfa[7];
    double max[7];
    const char* indicator;
    const char* days;
  } cases[] = {
      {"30 over five 8-hour days",
       30,
       {8, 8, 8, 8, 8},
       {},
       {8, 8, 8, 6, 0, 0, 0},
       {12, 12, 12, 12, 0, 0, 0},
       "DDDDNNN",
       "YYYYNNN"},
      {"50, a 24-hour Monday",
       50,
       {10, 8, 8, 8, 8},
       {14},
       {24, 8, 8, 8, 2, 0, 0},
       {24, 12, 12, 12, 12, 0, 0},
       "SDDDDNN",
       "YYYYYNN"},
      {"negative maximum",
       -20,
       {8, 8, 8, 8, 8},
       {},
       {8, 8, 4, 0, 0, 0, 0},
       {12, 12, 12, 0, 0, 0, 0},
       "DDDNNNN",
       "YYYNNNN"},
      {"zero maximum", 0, {8, 8, 8, 8, 8}, {1, 1, 1, 1, 1, 1, 1}, {}, {}, "NNNNNNN", "NNNNNNN"},
      {"weekend counts non-standard only",
       100,
       {},
       {0, 0, 0, 0, 0, 5, 6},
       {0, 0, 0, 0, 0, 5, 6},
       {0, 0, 0, 0, 0, 12, 12},
       "NNNNNDD",
       "NNNNNYY"},
      {"exactly 12 and 12.01",
       100,
       {12, 12.01},
       {},
       {12, 12.01},
       {12, 12.01},
       "DSNNNNN",
       "YYNNNNN"},
      {"negative hours count as hours",
       10,
       {-4, 3},
       {0, 0, 0, 0, 0, 0, 0},
       {4, 3},
       {12, 12},
       "DDNNNNN",
       "YYNNNNN"},
  };
  // The new layout is used throughout, so every Ts_ field the checks read exists.
  StructureArray s = ArrayStructureActualTs();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    store_ = fake::Store();
    Record rec;
    for (int d = 0; d < 5; ++d) rec[F("Ts_StdHrs", d)] = N(c.std_hrs[d]);
    for (int d = 0; d < 7; ++d) rec[F("Ts_NonStdHrs", d)] = N(c.non_std[d]);
    store_.Add("/d/T.adt", s, {rec});
    // The derivation works on the current record of an open table. GoTop puts it on the only
    // record, and reset clears the open flag before the table is read back.
    std::unique_ptr<ConvertTable> t = store_.Open("/d/T.adt");
    t->GoTop();
    UpdateJfaTimesheetFieldValues(c.weekly, *t);
    t.reset();
    const Record r = store_.Read("/d/T.adt")[0];
    double total = 0;
    for (int d = 0; d < 7; ++d) {
      SCOPED_TRACE(kDays[d]);
      EXPECT_NEAR(c.jfa[d], Num(r, F("Ts_JfaHrs", d).c_str()), 1e-9);
      EXPECT_NEAR(c.max[d], Num(r, F("Ts_JfaMaxHrs", d).c_str()), 1e-9);
      total += c.jfa[d];
    }
    EXPECT_EQ(std::string(c.indicator), Text(r, "Ts_JfaIndicator"));
    EXPECT_EQ(std::string(c.days), Text(r, "Ts_JfaDays"));
    // The stored total must equal the sum of the expected daily hours.
    EXPECT_NEAR(total, Num(r, "Ts_JfaHrsTot"), 1e-9);
  }
}

TEST_F(ConvertRulesTest, JfaDerivationLeavesAnExistingIndicator) {
  // An indicator that is already filled leaves the record as it was: Monday keeps 3 JFA hours
  // despite 9 standard hours and a weekly maximum of 40.
  store_.Add("/d/T.adt", ArrayStructureActualTs(),
             {{{"Ts_JfaIndicator", T("DNNNNNN")}, {"Ts_JfaHrsMon", N(3)}, {"Ts_StdHrsMon", N(9)}}});
  auto t = store_.Open("/d/T.adt");
  t->GoTop();
  UpdateJfaTimesheetFieldValues(40, *t);
  t.reset();
  const Record r = store_.Read("/d/T.adt")[0];
  EXPECT_DOUBLE_EQ(3, Num(r, "Ts_JfaHrsMon"));
  EXPECT_EQ("DNNNNNN", Text(r, "Ts_JfaIndicator"));
}

// An old-layout timesheet record as the previous release wrote it.
Record OldTimesheet(const char* confirmed) {
  // The amounts fit together: CCB 50 + 20.5 = 70.5, JFA 10 + 2 = 12 and other 15, whose sum 97.5
  // is the estimated total. 120 is the actual total, and the weekly JFA maximum of 30 meets 8
  // standard hours from Monday to Friday.
  Record r{{"Ts_CcbStdAmt", N(50)},     {"Ts_CcbNonStdAmt", N(20.5)},
           {"Ts_JfaStdAmt", N(10)},     {"Ts_JfaNonStdAmt", N(2)},
           {"Ts_OthSubAmt", N(15)},     {"Ts_TotEstSubAmt", N(97.5)},
           {"Ts_TotActSubAmt", N(120)}, {"Ts_SubsidyConfirmed", T(confirmed)},
           {"Ts_JfaMaxHrs", N(30)},     {"Ts_TotPreschoolHrs", N(0)}};
  for (int d = 0; d < 5; ++d) r[F("Ts_StdHrs", d)] = N(8);
  return r;
}

// Estimates always take the old sums (70.5, 12, 15, 97.5), and the actuals put all 120 on CCB. The
// subsidy amounts equal those actuals only for exactly 'Y'; otherwise they equal the estimates.
TEST_F(ConvertRulesTest, TimesheetSubsidySplit) {
  static const struct {
    const char* label;
    const char* confirmed;
    double ccb, jfa, oth;
  } cases[] = {
      {"confirmed", "Y", 120, 0, 0},
      {"not confirmed", "N", 70.5, 12, 15},
      {"lowercase y is not confirmed", "y", 70.5, 12, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    store_ = fake::Store();
    auto rows = Convert(UpdateActualTimesheetFile, "ActualTs.adt", PreviousStructureActualTs(),
                        {OldTimesheet(c.confirmed)});
    ASSERT_EQ(1u, rows.size());
    const Record& r = rows[0];
    EXPECT_DOUBLE_EQ(70.5, Num(r, "Ts_EstCcbAmt"));
    EXPECT_DOUBLE_EQ(12, Num(r, "Ts_EstJfaAmt"));
    EXPECT_DOUBLE_EQ(0, Num(r, "Ts_EstCcrAmt"));
    EXPECT_DOUBLE_EQ(15, Num(r, "Ts_EstOthSubAmt"));
    EXPECT_DOUBLE_EQ(97.5, Num(r, "Ts_EstTotSubAmt"));
    EXPECT_DOUBLE_EQ(120, Num(r, "Ts_ActCcbAmt"));
    EXPECT_DOUBLE_EQ(0,
                     Num(r, "Ts_ActJfaAmt") + Num(r, "Ts_ActCcrAmt") + Num(r, "Ts_ActOthSubAmt"));
    EXPECT_DOUBLE_EQ(120, Num(r, "Ts_ActTotSubAmt"));
    EXPECT_DOUBLE_EQ(c.ccb, Num(r, "Ts_CcbAmt"));
    EXPECT_DOUBLE_EQ(c.jfa, Num(r, "Ts_JfaAmt"));
    EXPECT_DOUBLE_EQ(0, Num(r, "Ts_CcrAmt"));
    EXPECT_DOUBLE_EQ(c.oth, Num(r, "Ts_OthSubAmt"));
    // The weekly maximum of the old layout was spent over the week.
    EXPECT_EQ("DDDDNNN", Text(r, "Ts_JfaIndicator"));
    EXPECT_DOUBLE_EQ(30, Num(r, "Ts_JfaHrsTot"));
    EXPECT_EQ("N", Text(r, "Ts_24HrOverride"));
    // Ts_TotPreschoolHrs must still come out as a number.
    EXPECT_EQ(FieldValue::Kind::kNumber, r.at("Ts_TotPreschoolHrs").kind);
  }
}

// Records already in this release's layout: no split; the blank-flag rules still apply.
TEST_F(ConvertRulesTest, TimesheetInTheNewLayout) {
  // A 'Y' override keeps its balance, while a blank one becomes 'N' with balance 0, and no split
  // runs, so an unset Ts_CcbAmt stays 0. Without a weekly field the maximum comes from the per-day
  // maximums, 5 + 5 = 10, spent as 8 on Monday and 2 on Tuesday to give DDNNNNN. An existing
  // indicator and total stay as they are.
  static const struct {
    const char* label;
    Record rec;
    const char* override_flag;
    double balance, ccb, jfa_tot;
    const char* indicator;
  } cases[] = {
      {"override Y keeps its balance",
       {{"Ts_24HrOverride", T("Y")},
        {"Ts_24HrBal", N(6)},
        {"Ts_CcbAmt", N(40)},
        {"Ts_JfaIndicator", T("NNNNNNN")}},
       "Y",
       6,
       40,
       0,
       "NNNNNNN"},
      {"blank override loses its balance",
       {{"Ts_24HrBal", N(6)}, {"Ts_JfaIndicator", T("DNNNNNN")}, {"Ts_JfaHrsTot", N(4)}},
       "N",
       0,
       0,
       4,
       "DNNNNNN"},
      {"maximum from the per-day fields",
       {{"Ts_JfaMaxHrsMon", N(5)},
        {"Ts_JfaMaxHrsFri", N(5)},
        {"Ts_StdHrsMon", N(8)},
        {"Ts_StdHrsTue", N(8)}},
       "N",
       0,
       0,
       10,
       "DDNNNNN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    store_ = fake::Store();
    auto rows =
        Convert(UpdateActualTimesheetFile, "ActualTs.adt", ArrayStructureActualTs(), {c.rec});
    // Using at() makes an empty result fail the test instead of reading past the end.
    const Record& r = rows.at(0);
    EXPECT_EQ(std::string(c.override_flag), Text(r, "Ts_24HrOverride"));
    EXPECT_DOUBLE_EQ(c.balance, Num(r, "Ts_24HrBal"));
    EXPECT_DOUBLE_EQ(c.ccb, Num(r, "Ts_CcbAmt"));
    EXPECT_DOUBLE_EQ(c.jfa_tot, Num(r, "Ts_JfaHrsTot"));
    EXPECT_EQ(std::string(c.indicator), Text(r, "Ts_JfaIndicator"));
  }
}

// Booking timesheets are converted by the same rules, their layout judged on their own: a
// folder whose actual timesheets are already converted still splits its bookings.
TEST_F(ConvertRulesTest, BookingTimesheetsConvertLikeActualOnes) {
  // The same old records go through both steps, so each booking record must match the actual
  // record at the same index.
  const std::vector<Record> old_records = {OldTimesheet("N"), OldTimesheet("Y")};
  auto acted =
      Convert(UpdateActualTimesheetFile, "ActualTs.adt", PreviousStructureActualTs(), old_records);
  // The actual table is then replaced by one already in the new layout. The store is not reset, so
  // the booking step runs in a folder whose actual timesheets are converted, and their Ts_CcbAmt
  // of 1 must stay.
  store_.Add("/d/ActualTs.adt", ArrayStructureActualTs(), {{{"Ts_CcbAmt", N(1)}}});
  auto booked =
      Convert(UpdateBookingTimesheetFile, "CldBoTs.adt", PreviousStructureCldBoTs(), old_records);
  EXPECT_DOUBLE_EQ(1, Num(store_.Read("/d/ActualTs.adt").at(0), "Ts_CcbAmt"));
  ASSERT_EQ(2u, booked.size());
  ASSERT_EQ(2u, acted.size());
  for (size_t i = 0; i < 2; ++i) {
    for (const auto& kv : booked[i]) {
      // Only Ts_ fields are compared, and each must also exist in the actual record, or at()
      // throws.
      if (kv.first.compare(0, 3, "Ts_") != 0) continue;
      SCOPED_TRACE(kv.first);
      const FieldValue& a = acted[i].at(kv.first);
      EXPECT_EQ(a.kind, kv.second.kind);
      EXPECT_EQ(a.text, kv.second.text);
      EXPECT_DOUBLE_EQ(a.number, kv.second.number);
    }
  }
}

}  // namespace
}  // namespace tovin
