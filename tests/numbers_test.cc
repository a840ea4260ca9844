/*
 * Tests the shared number, date and text helpers: floored remainder, rounding to a number of
 * places in both its double and float forms, exact powers of ten, the zero test at two decimals,
 * compact date parsing, day names, size and version texts, leading-number parsing and blank
 * trimming. Each test walks a table of cases and puts the input into the failure message, so a
 * failing row names itself. The rounding tests pin the edge cases: values that miss a half only
 * through representation error, overflow of the scale, infinities, NaN and the extreme place
 * counts.
 */
#include "shared/numbers.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tovin {
namespace {

TEST(NumbersTest, FlooredRemainderTakesTheSignOfTheDivisor) {
  // -7.5 mod 1 is 0.5, because floor(-7.5) is -8 and -7.5 - (-8) = 0.5. 7 mod -2 is -1, taking the
  // divisor's sign. A zero divisor returns the dividend unchanged, as 4.25 mod 0 shows.
  static const struct {
    double a, b, want;
  } cases[] = {
      {7.5, 1, 0.5}, {-7.5, 1, 0.5}, {7, -2, -1}, {-7, 2, 1}, {6, 3, 0}, {4.25, 0, 4.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.want, FlooredRemainder(c.a, c.b)) << c.a << " mod " << c.b;
  }
}

TEST(NumbersTest, RoundingIsHalfAwayFromZeroWithTolerance) {
  static const struct {
    double value;
    int places;
    double want;
  } cases[] = {
      {1.005, 2, 1.01},
      {-1.005, 2, -1.01},
      {2.675, 2, 2.68},
      {1.0049, 2, 1.0},
      {1.115, 2, 1.12},
      {-2.675, 2, -2.68},
      {0.125, 2, 0.13},
      {0.5, 0, 1},
      {-0.5, 0, -1},
      {2.5, 0, 3},
      {123.5, -1, 120},
      {125, -1, 130},
      {0.49999999999, 0, 1},
      {0.4999999999, 0, 0},
      {0.3, 0, 0},
      {1234.5678, 3, 1234.568},
      {0, 2, 0},
      {-0.004, 2, 0},
      {1e300, 2, 1e300},
      {1.5e32, -32, 2e32},
      {1.5e33, -33, 2e33},
      {-2.5e40, -40, -3e40},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, KW_RoundReal8(c.value, c.places)) << c.value << " at " << c.places;
    // The float form is handed the same double and must give the same result on every row.
    EXPECT_EQ(c.want, KW_RoundFloat(c.value, c.places)) << c.value << " at " << c.places;
  }
}

// The rounding scales by these; any C library's strtod reads "1e<p>" to the nearest double.
TEST(NumbersTest, PowersOfTenAreTheNearestDoubles) {
  // strtod turns 1e-330 into 0 and anything above about 1e308 into infinity, so this range covers
  // underflow to zero, overflow to infinity and every finite power in between.
  for (int32_t p = -330; p <= 315; ++p) {
    const double want = std::strtod(("1e" + std::to_string(p)).c_str(), nullptr);
    EXPECT_EQ(want, TenToThe(p)) << "10^" << p;
  }
  EXPECT_EQ(0, TenToThe(INT32_MIN));
  // Place counts beyond any double's range must give 0 and infinity instead of looping or
  // overflowing an integer.
  EXPECT_EQ(std::numeric_limits<double>::infinity(), TenToThe(INT32_MAX));
}

// Halfway cases at every number of places at which a double near 1 still tells the half
// from its neighbours, both signs: the result
// is the whole count of units times the nearest double to the unit, bit for bit.
TEST(NumbersTest, RoundingAtEveryPowerOfTen) {
  // Written as literals, these are the doubles nearest each unit, which the results below must
  // match bit for bit.
  static const double kUnit[] = {1e0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6, 1e-7,
                                 1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};
  for (int32_t p = 0; p <= 14; ++p) {
    SCOPED_TRACE("places " + std::to_string(p));
    const double units = std::pow(10.0, p);  // exact here: only whole numbers below 2^53
    // For p = 2, units is 100 and (201) / 200 is 1.005, which must round to 101 times the double
    // nearest 0.01.
    const double half_up = (2 * units + 1) / (2 * units);  // 1.5, 1.05, 1.005 ...
    EXPECT_EQ((units + 1) * kUnit[p], KW_RoundReal8(half_up, p));
    EXPECT_EQ(-(units + 1) * kUnit[p], KW_RoundReal8(-half_up, p));
    // For p = 1, (20.9) / 20 is 1.045, which must round down to 10 times the double nearest 0.1.
    const double below = (2 * units + 0.9) / (2 * units);  // 1.45, 1.045 ...
    EXPECT_EQ(units * kUnit[p], KW_RoundReal8(below, p));
  }
  // Tens, hundreds ... up to the last power a double holds exactly.
  double unit = 1;
  for (int32_t p = 1; p <= 22; ++p) {
    SCOPED_TRACE("places " + std::to_string(-p));
    unit *= 10;  // exact up to 1e22
    EXPECT_EQ(2 * unit, KW_RoundReal8(1.5 * unit, -p));
    EXPECT_EQ(-2 * unit, KW_RoundReal8(-1.5 * unit, -p));
    // 1.4 units rounds down to a single unit, at each power up to 10^22.
    EXPECT_EQ(unit, KW_RoundReal8(1.4 * unit, -p));
  }
}

TEST(NumbersTest, RoundingLeavesValuesItCannotScaleAlone) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(inf, KW_RoundReal8(inf, 2));
  EXPECT_EQ(-inf, KW_RoundReal8(-inf, 2));
  EXPECT_TRUE(std::isnan(KW_RoundReal8(std::nan(""), 2)));
  // 1.5 scaled by 10^400 overflows: the value at that precision is the value itself.
  EXPECT_EQ(1.5, KW_RoundReal8(1.5, 400));
  // A unit of 10^400 is larger than any double, so 1.5 rounds to 0. INT32_MIN places behaves the
  // same way.
  EXPECT_EQ(0, KW_RoundReal8(1.5, -400));
  EXPECT_EQ(0, KW_RoundReal8(1.5, INT32_MIN));
  EXPECT_EQ(1.5, KW_RoundReal8(1.5, INT32_MAX));
}

TEST(NumbersTest, ZeroValueMeansZeroAtTwoDecimals) {
  static const struct {
    double value;
    bool zero;
  } cases[] = {{0, true},      {0.004, true},   {-0.0049, true},
               {0.005, false}, {-0.005, false}, {1, false}};
  for (const auto& c : cases) EXPECT_EQ(c.zero, KW_Real8ZeroValue(c.value)) << c.value;
}

TEST(NumbersTest, StoDReadsCompactDates) {
  static const struct {
    const char* text;
    int y, m, d;  // 0 0 0: the empty date
  } cases[] = {
      {"20130705", 2013, 7, 5},   {"20000229", 2000, 2, 29},
      {"2013070", 0, 0, 0},       {"", 0, 0, 0},
      {"20130231", 0, 0, 0},      {"        ", 0, 0, 0},
      {"19991301", 0, 0, 0},      {"2013 7 5", 2013, 7, 5},
      {"2013-1-5", 0, 0, 0},      {"00000101", 0, 0, 0},
      {"2013070512", 2013, 7, 5},
  };
  for (const auto& c : cases) {
    Date d = KW_StoD(c.text);
    EXPECT_EQ(c.y, d.year()) << "'" << c.text << "'";
    EXPECT_EQ(c.m, d.month()) << "'" << c.text << "'";
    EXPECT_EQ(c.d, d.day()) << "'" << c.text << "'";
  }
}

TEST(NumbersTest, ShortDayStrCountsFromMonday) {
  static const struct {
    uint32_t day;
    const char* want;
  } cases[] = {{0, "???"}, {1, "Mon"}, {2, "Tue"}, {3, "Wed"}, {4, "Thu"},
               {5, "Fri"}, {6, "Sat"}, {7, "Sun"}, {8, "???"}, {4294967295u, "???"}};
  for (const auto& c : cases) EXPECT_EQ(c.want, KW_ShortDayStr(c.day)) << c.day;
}

TEST(NumbersTest, FileSizeAndVersionTexts) {
  static const struct {
    double bytes;
    const char* want;
  } sizes[] = {
      {0, "0 bytes"},           {1023, "1,023 bytes"}, {1023.6, "1.00 Kb"}, {1536, "1.50 Kb"},
      {1048575, "1,024.00 Kb"}, {5000000, "4.77 Mb"},  {-5, "-5 bytes"},    {1048576, "1.00 Mb"},
  };
  for (const auto& c : sizes) EXPECT_EQ(c.want, KW_FileSize2Str(c.bytes)) << c.bytes;

  static const struct {
    double version;
    const char* want;
  } versions[] = {{7.04, "7.04"}, {7.1, "7.10"}, {6, "6.00"}, {7.045, "7.05"}};
  for (const auto& c : versions) {
    EXPECT_EQ(c.want, KW_FmtVersionNumberAsString(c.version)) << c.version;
  }
}

TEST(NumbersTest, ReadNumberStopsAtTheFirstCharacterThatCannotContinue) {
  static const struct {
    const char* text;
    double want;
  } cases[] = {{"  12ab", 12}, {"abc", 0},     {"", 0},  {"-3.5x", -3.5}, {"8.5", 8.5},
               {".25", 0.25},  {"1.2.3", 1.2}, {"-", 0}, {"+7", 7},       {"00012", 12}};
  for (const auto& c : cases) EXPECT_EQ(c.want, ReadNumber(c.text)) << "'" << c.text << "'";
}

TEST(NumbersTest, TextHelpers) {
  EXPECT_EQ("  a b", TrimRight("  a b  "));
  EXPECT_EQ("a b  ", TrimLeft("  a b  "));
  EXPECT_EQ("a b", Trim("  a b  "));
  // Trim removes spaces only, while IsEmptyText also treats tab, CR and LF as blank.
  EXPECT_EQ("\ta\t", Trim(" \ta\t "));  // blanks are spaces only
  EXPECT_EQ("", Trim("   "));
  EXPECT_TRUE(IsEmptyText(" \t\r\n"));
  EXPECT_TRUE(IsEmptyText(""));
  EXPECT_FALSE(IsEmptyText(" x "));
  // Upper and Lower also change a byte above 127, so they go beyond ASCII case mapping.
  EXPECT_EQ("ABC-\xe9", Upper("aBc-\xe9"));
  EXPECT_EQ("abc-\xc9", Lower("aBC-\xc9"));
}

}  // namespace
}  // namespace tovin
