/*
 * Checks the timesheet formatters by name against a packed string of seven five-character time
 * slots, one per day from Monday. It also covers one-letter day flags, booking and roster labels,
 * and the JFA hours calculation. Text results go through CheckTextCases; the hours cases check
 * Call's float result.
 */
#include "reportfn_host.h"

namespace tovin_test {
namespace {

// Monday 08:30a, Tuesday blank, Wednesday 01:15p, the rest blank.
const char kTimes[] = "0830a     0115p                    ";

// Slot n is read from offset (n-1)×5, so slot 3 of a ten-character string lies past its end.
// Indexes outside 1 to 7, and a missing index, give five blanks. Formatting puts a colon after the
// hour ("0830a" becomes "08:30a"). A booked time shows only for an exact "Y", and a blank slot
// stays five blanks whatever the flag says.
TEST(TimesheetTest, SlotsAndTimes) {
  CheckTextCases({
      {"KTRP_TsExtractTimeStr", {T(kTimes), I(1)}, "0830a"},
      {"KTRP_TsExtractTimeStr", {T(kTimes), I(3)}, "0115p"},
      {"KTRP_TsExtractTimeStr", {T("0830a0900a"), I(3)}, "     "},
      {"KTRP_TsExtractTimeStr", {T(kTimes), I(8)}, "     "},
      {"KTRP_TsExtractTimeStr", {T(kTimes), I(0)}, "     "},
      {"KTRP_TsExtractTimeStr", {T(kTimes)}, "     "},
      {"KTRP_TsFmtTime", {T(kTimes), I(1)}, "08:30a"},
      {"KTRP_TsFmtTime", {T(kTimes), F(3)}, "01:15p"},
      {"KTRP_TsFmtTime", {T(kTimes), I(2)}, "     "},
      {"KTRP_TsFmtBookedTime", {T(kTimes), I(1), T("Y")}, "08:30a"},
      // hidden, but as wide as the time would be
      {"KTRP_TsFmtBookedTime", {T(kTimes), I(1), T("y")}, "      "},
      {"KTRP_TsFmtBookedTime", {T(kTimes), I(1)}, "      "},
      {"KTRP_TsFmtBookedTime", {T(kTimes), I(2), T("Y")}, "     "},
      {"KTRP_TsFmtBookedTime", {T(kTimes), I(2), T("N")}, "     "},
  });
}

// Flags are 1-based character positions. A position past the string's end, or below 1, gives "?"
// when extracting and "Error" when formatting. The same is true of a letter that is not a known
// code, such as lower-case "a".
TEST(TimesheetTest, Flags) {
  CheckTextCases({
      {"KTRP_TsExtractFlag", {T("NNYNNNN"), I(3)}, "Y"},
      {"KTRP_TsExtractFlag", {T("NN"), I(3)}, "?"},
      {"KTRP_TsExtractFlag", {T("NNYNNNN"), I(0)}, "?"},
      {"KTRP_TsExtractFlag", {}, "?"},
      {"KTRP_TsFmtAbsenceFlag", {T("NANNNNN"), I(2)}, "A:BothFull"},
      {"KTRP_TsFmtAbsenceFlag", {T("XO=NNNN"), I(1)}, "X:BothFull"},
      {"KTRP_TsFmtAbsenceFlag", {T("XO=NNNN"), I(2)}, "O:BothDis"},
      {"KTRP_TsFmtAbsenceFlag", {T("XO=NNNN"), I(3)}, "n/a"},
      {"KTRP_TsFmtAbsenceFlag", {T("XO=NNNN"), I(4)}, "-"},
      {"KTRP_TsFmtAbsenceFlag", {T("a"), I(1)}, "Error"},
      {"KTRP_TsFmtAbsenceFlag", {T("NN"), I(3)}, "Error"},
      {"KTRP_TsFmtBaSchoolFlag", {T("NY"), I(2)}, "Yes"},
      {"KTRP_TsFmtBaSchoolFlag", {}, "Error"},
      {"KTRP_TsFmtCasualFlag", {T("FSYPQR"), I(5)}, "Pub 1st"},
      {"KTRP_TsFmtCasualFlag", {T("FSYPQR"), I(3)}, "All Day"},
      {"KTRP_TsFmtCasualFlag", {T("Z"), I(1)}, "Error"},
      {"KTRP_TsFmtOn24HrFlag", {T("NFS"), I(3)}, "2nd Set"},
      {"KTRP_TsFmtOn24HrFlag", {T("NFS"), I(4)}, "Error"},
  });
}

TEST(TimesheetTest, BookingTypesWeeksFsTypesAndAmounts) {
  CheckTextCases({
      {"KTRP_TsFmtBookingType", {T("2")}, "2 Week Roster"},
      {"KTRP_TsFmtBookingType", {T("W")}, "Weekly"},
      {"KTRP_TsFmtBookingType", {T("w")}, "Unknown"},
      {"KTRP_TsFmtBookingType", {}, "Unknown"},
      {"KTRP_TsFmtBookingWeek", {T("W"), T("1")}, "Weekly"},
      {"KTRP_TsFmtBookingWeek", {T("C"), T("1")}, "Casual"},
      {"KTRP_TsFmtBookingWeek", {T("2"), T("1")}, "Week 1 (2 week Roster)"},
      {"KTRP_TsFmtBookingWeek", {T("3"), T("2")}, "Week 2 (3 week Roster)"},
      {"KTRP_TsFmtBookingWeek", {T("W"), T("2")}, "Week 2 (W week Roster)"},
      {"KTRP_TsFmtBookingWeek", {}, "Week ? (? week Roster)"},
      {"KTRP_TsFmtFsType", {T("M")}, "Main"},
      {"KTRP_TsFmtFsType", {T("A")}, "Alternate"},
      {"KTRP_TsFmtFsType", {}, "Unknown"},
      {"KTRP_TsFmtReal8Value", {F(1234.5)}, "1,234.50"},
      {"KTRP_TsFmtReal8Value", {I(0)}, "0.00"},
      {"KTRP_TsFmtReal8Value", {T("12")}, "???"},
      {"KTRP_TsFmtReal8Value", {}, "???"},
  });
}

// The cases show that the hours are the sum of the two amounts' magnitudes, limited by the fourth
// argument and rounded to two places. For example, 6 + 2 = 8 is capped to 7.5, and |-3| + |-1| = 4
// stays under 10. An indicator of "N" gives 0.
TEST(TimesheetTest, JfaHours) {
  static const struct {
    std::vector<ReportValue> args;
    double want;
  } cases[] = {
      {{F(6), F(2), T("D"), F(7.5)}, 7.5},   {{F(3), F(1.25), T("S"), F(7.5)}, 4.25},
      {{F(-3), F(-1), T("D"), F(10)}, 4.0},  {{F(6), F(2), T("N"), F(7.5)}, 0.0},
      {{F(6), F(2), T("D"), F(0.004)}, 0.0}, {{F(0.002), F(0.002), T("D"), F(8)}, 0.0},
      {{I(6), I(2), Nil(), I(7)}, 0.0},  // the indicator's default is "N"
      {{F(2.004), F(0), T("Y"), F(8)}, 2.0},
  };
  // Indexed so that a failure names the case number.
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    Out got = Call("KTRP_TsCalcJfaHrs", cases[i].args);
    EXPECT_EQ(TOVIN_RV_FLOAT, got.kind) << "case " << i;
    // Near-exact comparison: 2.004 must come back rounded to 2.0, not merely close to it.
    EXPECT_DOUBLE_EQ(cases[i].want, got.number) << "case " << i;
  }
}

}  // namespace
}  // namespace tovin_test
