/*
 * Checks the numeric report formatters by calling each one by its exported name and comparing what
 * it returns. Most cases go through CheckTextCases, which takes a function name, an argument list
 * and the expected text. The rounding cases instead check the kind and value that Call returns.
 * One test looks up two list-filling functions directly with Sym and checks the count they return
 * and what they write into a caller's array.
 */
#include <cmath>

#include "reportfn_host.h"

namespace tovin_test {
namespace {

// Fee values match within a tolerance: 0.049999 still reads as "5 Cents", while 0.0 and 0.3 match
// no entry. Hour codes ignore surrounding spaces and letter case, and an empty code is "Unknown".
TEST(NumbersTest, FeeAndHourRounding) {
  CheckTextCases({
      {"KTRP_FmtFeeRounding", {F(0.05)}, "5 Cents"},
      {"KTRP_FmtFeeRounding", {F(0.049999)}, "5 Cents"},
      {"KTRP_FmtFeeRounding", {I(1)}, "Dollar"},
      {"KTRP_FmtFeeRounding", {F(0.01)}, "No Rounding"},
      {"KTRP_FmtFeeRounding", {F(0.0)}, "Unknown"},
      {"KTRP_FmtFeeRounding", {F(0.3)}, "Unknown"},
      {"KTRP_FmtHourRounding", {T("h")}, "Half Hour"},
      {"KTRP_FmtHourRounding", {T("Quarter")}, "Quarter Hour"},
      {"KTRP_FmtHourRounding", {T("  q ")}, "Quarter Hour"},
      {"KTRP_FmtHourRounding", {T("X")}, "Unknown"},
      {"KTRP_FmtHourRounding", {T("")}, "Unknown"},
  });
}

// Each list function takes a first argument, the caller's array and its capacity. It always
// returns the full count and writes only as many entries as fit.
TEST(NumbersTest, ChoiceListsFillTheCallersArray) {
  auto fees = Sym<int32_t (*)(int32_t, Tovin7RP_FeeChoice*, int32_t)>("KW_RndFeeComboBoxArray");
  auto hours = Sym<int32_t (*)(int32_t, Tovin7RP_HourChoice*, int32_t)>("KW_RndHrsComboBoxArray");
  ASSERT_TRUE(fees && hours);
  // Zero-filled so that any entry the function leaves untouched keeps a null label.
  Tovin7RP_FeeChoice fee[8] = {};
  // A null array with capacity 0 asks for the count alone.
  ASSERT_EQ(7, fees(0, nullptr, 0));
  ASSERT_EQ(7, fees(0, fee, 8));
  EXPECT_STREQ("No Rounding", fee[0].label);
  EXPECT_EQ(0.01, fee[0].value);
  EXPECT_STREQ("25 Cents", fee[4].label);
  EXPECT_EQ(0.25, fee[4].value);
  EXPECT_STREQ("Dollar", fee[6].label);
  EXPECT_EQ(nullptr, fee[7].label);  // nothing written beyond the list
  Tovin7RP_FeeChoice one[1] = {};
  EXPECT_EQ(7, fees(0, one, 1));  // a short array gets what fits
  EXPECT_STREQ("No Rounding", one[0].label);
  // A first argument of 1 gives a single entry. For fees that entry is "No Rounding", but for
  // hours it is "Quarter Hour".
  ASSERT_EQ(1, fees(1, fee, 8));
  EXPECT_STREQ("No Rounding", fee[0].label);

  Tovin7RP_HourChoice hour[3] = {};
  ASSERT_EQ(3, hours(0, hour, 3));
  EXPECT_STREQ("Full Hour", hour[0].label);
  EXPECT_STREQ("F", hour[0].code);
  EXPECT_STREQ("Half Hour", hour[1].label);
  ASSERT_EQ(1, hours(1, hour, 3));
  EXPECT_STREQ("Quarter Hour", hour[0].label);
  EXPECT_STREQ("Q", hour[0].code);
}

// Integer text truncates toward zero (12.9 gives "12", -12.9 gives "-12") and fills with asterisks
// on overflow. A true second argument turns a zero, or a value that rounds to zero, into dots, but
// a negative value still shows. The credit marker appears only when the value rounds to a nonzero
// negative cent: -0.01 gives "CR", while -0.004 gives a blank.
TEST(NumbersTest, IntegerMoneyOneDecimalAndCreditTexts) {
  CheckTextCases({
      {"KTRP_FmtIntegerAsString", {I(1234567)}, "1,234,567"},
      {"KTRP_FmtIntegerAsString", {I(0), L(false)}, "0"},
      {"KTRP_FmtIntegerAsString", {I(0), L(true)}, "....."},
      {"KTRP_FmtIntegerAsString", {I(-5), L(true)}, "-5"},
      {"KTRP_FmtIntegerAsString", {F(12.9)}, "12"},
      {"KTRP_FmtIntegerAsString", {F(-12.9)}, "-12"},
      {"KTRP_FmtIntegerAsString", {F(1e300)}, "***********"},
      {"KTRP_FmtReal8AsDecimalString", {F(1234.5)}, "1,234.50"},
      {"KTRP_FmtReal8AsDecimalString", {F(-12.5)}, "-12.50"},
      {"KTRP_FmtReal8AsDecimalString", {F(0.004)}, "0.00"},
      {"KTRP_FmtReal8AsDecimalString", {F(0.006), L(true)}, "0.01"},
      {"KTRP_FmtReal8AsDecimalString", {F(-0.004), L(true)}, "....."},
      // without grouping the picture keeps its one separator before the last three digits
      {"KTRP_FmtReal8AsDecimalString2", {F(1234567.5)}, "1234,567.50"},
      {"KTRP_FmtReal8AsDecimalString2", {F(999.5)}, "999.50"},
      {"KTRP_FmtReal8AsStrToOneDecimal", {F(7.26)}, "7.3"},
      {"KTRP_FmtReal8AsStrToOneDecimal", {F(1234.5)}, "1,234.5"},
      {"KTRP_FmtReal8AsStrToOneDecimal", {F(0.06), L(false)}, "0.1"},
      {"KTRP_FmtReal8AsStrToOneDecimal", {F(0.049), L(false)}, "0.00"},
      {"KTRP_FmtReal8AsStrToOneDecimal", {F(0.04), L(true)}, "....."},
      {"KTRP_Real8CreditString", {F(-0.01)}, "CR"},
      {"KTRP_Real8CreditString", {F(-0.004)}, " "},
      {"KTRP_Real8CreditString", {}, " "},
  });
}

// Only upper-case "G" and "S" become a CCB label, whatever the second argument is. Any other code
// shows the second argument as a two-place percentage, and no arguments give "0.00%". Minutes are
// truncated, not rounded: 8.999 gives 0.999 × 60 = 59.94, so "8:59". Hours that overflow their
// field turn to asterisks.
TEST(NumbersTest, CcbPercentageAndHoursMinutes) {
  CheckTextCases({
      {"KTRP_FmtCcbPercentage", {T("G"), F(10)}, "GCCB"},
      {"KTRP_FmtCcbPercentage", {T("S")}, "SCCB"},
      {"KTRP_FmtCcbPercentage", {T("V")}, "Fixed"},
      {"KTRP_FmtCcbPercentage", {T("g"), I(10)}, "10.00%"},
      {"KTRP_FmtCcbPercentage", {T(" "), F(50)}, "50.00%"},
      {"KTRP_FmtCcbPercentage", {}, "0.00%"},
      {"KTRP_FmtHrsMin", {F(7.5)}, "7:30"},
      {"KTRP_FmtHrsMin", {F(0.25)}, "0:15"},
      {"KTRP_FmtHrsMin", {F(-1.75)}, "-1:45"},
      {"KTRP_FmtHrsMin", {F(1234.5)}, "1,234:30"},
      {"KTRP_FmtHrsMin", {F(8.999)}, "8:59"},
      {"KTRP_FmtHrsMin", {I(0)}, "0:00"},
      // 2.3 lies just below its decimal value; its minutes are still 18.
      {"KTRP_FmtHrsMin", {F(2.3)}, "2:18"},
      {"KTRP_FmtHrsMin", {F(4.35)}, "4:21"},
      {"KTRP_FmtHrsMin", {F(10000)}, "*****:00"},
  });
}

// The number of places is truncated toward zero (1.9 becomes 1, -0.9 becomes 0), and text like "2"
// is read as a number. Halves round away from zero, so -0.5 gives -1.0 and 1.005 to two places
// gives 1.01, even though its binary value lies just below. A place count of -1 rounds to tens
// (125 gives 130). A huge place count leaves the value unchanged.
TEST(NumbersTest, RoundingAndFileSizes) {
  static const struct {
    const char* function;
    std::vector<ReportValue> args;
    double want;
  } cases[] = {
      {"KTRP_RoundFloat", {F(2.345), F(1.9)}, 2.3}, {"KTRP_RoundFloat", {F(2.345)}, 2.0},
      {"KTRP_RoundFloat", {F(1.005), I(2)}, 1.01},  {"KTRP_RoundFloat", {F(-1.005), I(2)}, -1.01},
      {"KTRP_RoundFloat", {I(125), I(-1)}, 130.0},  {"KTRP_RoundReal8", {F(2.675), I(2)}, 2.68},
      {"KTRP_RoundReal8", {F(-0.5), T("2")}, -1.0}, {"KTRP_RoundReal8", {F(2.5), F(-0.9)}, 3.0},
      {"KTRP_RoundReal8", {F(1.5), F(1e300)}, 1.5}, {"KTRP_TsCalcJfaHrs", {}, 0.0},
  };
  for (const auto& c : cases) {
    Out got = Call(c.function, c.args);
    // Every one of these functions must answer with a float, even when it gets no arguments.
    EXPECT_EQ(TOVIN_RV_FLOAT, got.kind) << c.function;
    // A tolerance is needed because results such as 2.3 and 1.01 have no exact binary value.
    EXPECT_NEAR(c.want, got.number, 1e-12) << c.function << " want " << c.want;
  }
  // Sizes under 1024 are shown in bytes with grouping. 1536 / 1024 = 1.5 gives "1.50 Kb". A text
  // argument counts as 0.
  CheckTextCases({
      {"KTRP_FileSize2Str", {I(1023)}, "1,023 bytes"},
      {"KTRP_FileSize2Str", {F(1536)}, "1.50 Kb"},
      {"KTRP_FileSize2Str", {T("5")}, "0 bytes"},
  });
}

}  // namespace
}  // namespace tovin_test
