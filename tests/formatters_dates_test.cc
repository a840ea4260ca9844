#include "reportfn_host.h"

namespace tovin_test {
namespace {

const int32_t kFri5Jul2013 = Jdn(2013, 7, 5);

TEST(DatesTest, Ages) {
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
  CheckTextCases({
      {"KTRP_RptDate", {D(kFri5Jul2013)}, "5 July 2013"},
      {"KTRP_RptDate", {D(Jdn(999, 12, 25))}, "25 December  999"},
      {"KTRP_RptDate", {D(0)}, "0     0"},
      {"KTRP_RptDate", {}, "          "},
      {"KTRP_RptDate", {T("20130705")}, "          "},
      {"KTRP_FmtProcessingPeriod", {D(kFri5Jul2013), D(Jdn(2013, 7, 14)), I(2)},
       "01/07/2013  to  14/07/2013  (2 weeks)"},
      {"KTRP_FmtProcessingPeriod", {D(Jdn(2013, 7, 1)), D(Jdn(2013, 7, 7)), F(1.7)},
       "01/07/2013  to  07/07/2013  (1 week)"},
      {"KTRP_FmtProcessingPeriod", {D(Jdn(2013, 7, 1)), D(Jdn(2013, 7, 7))},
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
  auto decimal = Sym<const char* (*)(double)>("KW_TimeDecimal2Str");
  ASSERT_TRUE(decimal);
  static const struct {
    double time;
    const char* want;
  } times[] = {
      {8.5, "0830a"},  {12.25, "1215p"}, {0, "1200a"},  {13.75, "0145p"}, {24, "1200a"},
      {11.5, "1130a"}, {-0.5, "1230a"},  {12.0, "1200p"},
      // a minute that rounds up to 60 is the next hour
      {23.999, "1200a"}, {8.9999, "0900a"}, {11.995, "1200p"},
      // past the end of the day the clock goes round
      {25.5, "0130a"},
  };
  for (const auto& c : times) EXPECT_STREQ(c.want, decimal(c.time)) << c.time;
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

}  // namespace
}  // namespace tovin_test
