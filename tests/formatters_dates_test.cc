/*
 * Checks the date and time exports: ages, report dates, processing periods, week bounds,
 * text-to-date conversion, day arithmetic, and the conversion of decimal hours and time keys to
 * five-character 12-hour times. Dates go in as day numbers from Jdn. Results are compared as text
 * through CheckTextCases, or as kind and whole value from Call. A closing sweep over 50,001 keys
 * requires the text-key and numeric paths to agree and to give real clock times.
 */
#include "reportfn_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovin_test {
namespace {

// The week holding this Friday runs from Monday 1 July to Sunday 7 July 2013, the mon and sun used
// below.
const int32_t kFri5Jul2013 = Jdn(2013, 7, 5);

TEST(DatesTest, Ages) {
  // Arguments are birth date then as-at date. A month counts only once its day is reached, so 15
  // March to 14 March three years on gives 2y11m. A zero year is blank. More than 999 years, or an
  // as-at date before birth, gives stars; a zero or non-date birth gives blanks.
  CheckTextCases({
      {"KTRP_Age", {D(Jdn(2010, 3, 15)), D(Jdn(2013, 3, 14))}, "  2y11m"},
      {"KTRP_Age", {D(Jdn(2010, 3, 15)), D(Jdn(2013, 3, 15))}, "  3y 0m"},
      {"KTRP_Age", {D(Jdn(2012, 12, 15)), D(Jdn(2013, 1, 10))}, "     0m"},
      {"KTRP_Age", {D(Jdn(2013, 1, 31)), D(Jdn(2013, 2, 28))}, "     0m"},
      {"KTRP_Age", {D(Jdn(2012, 8, 1)), D(Jdn(2013, 1, 1))}, "     5m"},
      {"KTRP_Age", {D(Jdn(2000, 1, 1)), D(Jdn(2012, 12, 31))}, " 12y11m"},
      {"KTRP_Age", {D(Jdn(1000, 1, 1)), D(Jdn(1999, 1, 1))}, "999y 0m"},
      {"KTRP_Age", {D(Jdn(1000, 1, 1)), D(Jdn(1999, 2, 1))}, "***y**m"},
      {"KTRP_Age", {D(kFri5Jul2013), D(kFri5Jul2013)}, "     0m"},
      {"KTRP_Age", {D(kFri5Jul2013 + 1), D(kFri5Jul2013)}, "***y**m"},
      {"KTRP_Age", {D(0), D(kFri5Jul2013)}, "   y  m"},
      {"KTRP_Age", {T("20130705"), D(kFri5Jul2013)}, "   y  m"},
  });
}

TEST(DatesTest, ReportDatesAndPeriods) {
  // A processing period starts on the Monday of its first date, so 5 July prints as 01/07. Weeks
  // are truncated (1.7 gives 1), with "week" for exactly one. The day-of-week form counts 1 to 7
  // from that Monday; 0, 8 or an impossible date gives empty text.
  CheckTextCases({
      {"KTRP_RptDate", {D(kFri5Jul2013)}, "5 July 2013"},
      {"KTRP_RptDate", {D(Jdn(999, 12, 25))}, "25 December  999"},
      {"KTRP_RptDate", {D(0)}, "0     0"},
      {"KTRP_RptDate", {}, "          "},
      {"KTRP_RptDate", {T("20130705")}, "          "},
      {"KTRP_FmtProcessingPeriod",
       {D(kFri5Jul2013), D(Jdn(2013, 7, 14)), I(2)},
       "01/07/2013  to  14/07/2013  (2 weeks)"},
      {"KTRP_FmtProcessingPeriod",
       {D(Jdn(2013, 7, 1)), D(Jdn(2013, 7, 7)), F(1.7)},
       "01/07/2013  to  07/07/2013  (1 week)"},
      {"KTRP_FmtProcessingPeriod",
       {D(Jdn(2013, 7, 1)), D(Jdn(2013, 7, 7))},
       "01/07/2013  to  07/07/2013  (0 weeks)"},
      {"KTRP_FmtProcessingPeriod", {}, "  /  /      to    /  /      (0 weeks)"},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130705"), I(1)}, "Mon  01/07/2013"},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130705"), I(7)}, "Sun  07/07/2013"},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130705"), I(0)}, ""},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130705"), I(8)}, ""},
      {"KTRP_FmtDowAbbrPlusDate", {T("20130231"), I(1)}, ""},
      {"KTRP_FmtDowAbbrPlusDate", {T(""), I(1)}, ""},
  });
}

TEST(DatesTest, MondaySundayStoDAndAddDays) {
  const int32_t mon = Jdn(2013, 7, 1), sun = Jdn(2013, 7, 7);
  static const struct {
    const char* function;
    std::vector<ReportValue> args;
    int32_t want;
  } cases[] = {
      {"KTRP_Monday", {D(kFri5Jul2013)}, mon},
      {"KTRP_Monday", {D(mon)}, mon},
      {"KTRP_Monday", {D(sun)}, mon},
      {"KTRP_Monday", {D(0)}, 0},
      {"KTRP_Monday", {I(5)}, 0},
      {"KTRP_Sunday", {D(mon)}, sun},
      {"KTRP_Sunday", {D(sun)}, sun},
      {"KTRP_Sunday", {}, 0},
      {"KTRP_StoD", {T("20130705")}, kFri5Jul2013},
      {"KTRP_StoD", {T("2013070")}, 0},
      {"KTRP_StoD", {T("20130231")}, 0},
      {"KTRP_StoD", {}, 0},
      {"KTRP_AddDays", {D(kFri5Jul2013), I(3)}, kFri5Jul2013 + 3},
      {"KTRP_AddDays", {D(kFri5Jul2013), F(-4.0)}, mon},
      {"KTRP_AddDays", {I(2), D(sun)}, sun + 2},
      {"KTRP_AddDays", {D(0), I(3)}, 0},
      {"KTRP_AddDays", {D(Jdn(9999, 12, 31)), I(1)}, 0},
      {"KTRP_AddDays", {D(kFri5Jul2013), F(1e300)}, 0},
  };
  // Every row must come back as a date kind: bad or out-of-range input gives day 0, never another
  // kind. The cases after the loop show that two integers sum as an integer and that text gives
  // nil.
  for (const auto& c : cases) {
    Out got = Call(c.function, c.args);
    EXPECT_EQ(TOVIN_RV_DATE, got.kind) << c.function;
    EXPECT_EQ(c.want, got.whole) << c.function;
  }
  Out sum = Call("KTRP_AddDays", {I(2), I(3)});
  EXPECT_EQ(TOVIN_RV_INTEGER, sum.kind);
  EXPECT_EQ(5, sum.whole);
  EXPECT_EQ(TOVIN_RV_NIL, Call("KTRP_AddDays", {T("x"), I(3)}).kind);
}

TEST(DatesTest, TimesOfDayAndTimeKeys) {
  // KW_TimeDecimal2Str is called directly as a function taking a double and returning a C string.
  auto decimal = Sym<const char* (*)(double)>("KW_TimeDecimal2Str");
  ASSERT_TRUE(decimal);
  static const struct {
    double time;
    const char* want;
  } times[] = {
      {8.5, "0830a"},
      {12.25, "1215p"},
      {0, "1200a"},
      {13.75, "0145p"},
      {11.5, "1130a"},
      {-0.5, "1230a"},
      {-1.5, "1230a"},
      {12.0, "1200p"},
      {23.5, "1130p"},
      // hour 24 is midnight, its minutes dropped
      {24, "1200a"},
      {24.5, "1200a"},
      {24.25, "1200a"},
      {24.997, "1200a"},
      {24.9999, "1200a"},
      // a minute that rounds up to 60 is the next hour
      {23.999, "1200a"},
      {8.9999, "0900a"},
      {11.995, "1200p"},
      {12.9999, "0100p"},
      {0.9999, "0100a"},
      {-0.001, "0100a"},
      // past hour 24 the clock goes round
      {25.5, "0130a"},
      {25.9999, "0200a"},
      {36.25, "1215p"},
      {47.99, "1159p"},
      {47.9999, "1200a"},
      {48.5, "1230a"},
      {24e10 + 13.5, "0130p"},
  };
  for (const auto& c : times) EXPECT_STREQ(c.want, decimal(c.time)) << c.time;
  // Text keys that do not read as a number act as hour 0 ("abc" gives 1200a). Blank or missing
  // keys give five blanks, and the diary form accepts only text, skipping leading blanks.
  CheckTextCases({
      {"KTRP_TimeKey2TimeStr", {T("8.5")}, "0830a"},
      {"KTRP_TimeKey2TimeStr", {T("13.25")}, "0115p"},
      {"KTRP_TimeKey2TimeStr", {T("abc")}, "1200a"},
      {"KTRP_TimeKey2TimeStr", {T("   ")}, "     "},
      {"KTRP_TimeKey2TimeStr", {}, "     "},
      {"KTRP_DiaryTimeKey2TimeStr", {T(" 9.75")}, "0945a"},
      {"KTRP_DiaryTimeKey2TimeStr", {F(9.75)}, "     "},
  });
}

// Minutes since midnight of a five-character time, or -1 when it is not a real 12-hour time
// (hour 01 to 12, minute 00 to 59, "a" or "p").
int DayMinutes(const std::string& t) {
  // Only four digits followed by 'a' or 'p' can pass.
  if (t.size() != 5 || (t[4] != 'a' && t[4] != 'p')) return -1;
  for (int i = 0; i < 4; ++i)
    if (t[i] < '0' || t[i] > '9') return -1;
  const int hour = std::stoi(t.substr(0, 2)), minute = std::stoi(t.substr(2, 2));
  if (hour < 1 || hour > 12 || minute > 59) return -1;
  // hour % 12 turns 12 into 0, so 12:xxa is just after midnight and 12:xxp is just after noon;
  // "0145p" gives (1 + 12) * 60 + 45 = 825.
  return (hour % 12 + (t[4] == 'p' ? 12 : 0)) * 60 + minute;
}

// Every key of two days and more, to the thousandth of an hour, as a text key and as a
// number: a real time, within half a minute of the key taken round the clock; hour 24 is
// midnight whatever its fraction.
TEST(DatesTest, EveryTimeKeyIsARealTime) {
  auto decimal = Sym<const char* (*)(double)>("KW_TimeDecimal2Str");
  ASSERT_TRUE(decimal);
  int bad = 0;
  // k counts thousandths of an hour from 0 to 50 hours, and the loop stops after ten failures to
  // keep the output short.
  for (int k = 0; k <= 50000 && bad < 10; ++k) {
    char key[32];
    // For example, k = 8500 gives the key "8.500".
    std::snprintf(key, sizeof key, "%d.%03d", k / 1000, k % 1000);
    const std::string by_key = Call("KTRP_TimeKey2TimeStr", {T(key)}).text;
    const std::string by_number = decimal(k / 1000.0);
    const int got = DayMinutes(by_key);
    // Hour 24 is midnight whatever its fraction. Otherwise the minutes wrap at 1440, so k = 25500
    // wants 1530 - 1440 = 90, which is 0130a.
    const double want = k / 1000 == 24 ? 0.0 : std::fmod(k / 1000.0 * 60.0, 24 * 60);
    double off = std::fabs(got - want);
    off = std::min(off, 24 * 60 - off);  // 23:59.9 is next to 00:00
    // A key fails on an invalid time, on being more than half a minute off (the 1e-9 absorbs
    // floating error), or on the text and numeric paths disagreeing.
    if (got < 0 || off > 0.5 + 1e-9 || by_number != by_key) {
      ADD_FAILURE() << key << " gave " << by_key << " (as a number " << by_number << ")";
      ++bad;
    }
  }
  // Beyond the day, below zero and far out: still the shape.
  for (double t : {-0.5, -23.99, -1e9, 48.0, 99.999, 1e15, 4e9 + 0.9999})
    EXPECT_GE(DayMinutes(decimal(t)), 0) << t << " gave " << decimal(t);
}

}  // namespace
}  // namespace tovin_test
