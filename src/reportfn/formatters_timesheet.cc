/*
 * Reads one day out of a timesheet's packed week fields and turns that day's flags, and the
 * booking codes, into report labels. The extractors take a 1-based day and return a fixed-width
 * piece, or a placeholder when the day is out of range. The flag labellers then look that piece up
 * exactly, printing 'Error' for an unknown flag. The last three functions hold the rules of report
 * functions that have no worker of their own.
 */
#include "reportfn/formatters_timesheet.h"

#include <cmath>

#include "reportfn/code_table.h"
#include "shared/numbers.h"
#include "shared/picture.h"

namespace tovin {

std::string KW_TsExtractTimeStr(const std::string& cStr, uint32_t dwDay) {
  // Days outside 1 to 7 give five spaces, the width of a slot. The field is first cut or padded to
  // 35 characters, so a short or empty field still yields a slot; day 3 reads characters 10 to 14.
  if (dwDay < 1 || dwDay > 7) return "     ";
  std::string field = cStr.substr(0, 35);
  field.resize(35, ' ');
  return field.substr(5 * (dwDay - 1), 5);
}

std::string KW_TsExtractFlag(const std::string& cStr, uint32_t dwDay) {
  // The day is checked against the text's real length, not 7, so a short flag string gives '?' for
  // its missing days, as does day 0.
  if (dwDay < 1 || dwDay > cStr.size()) return "?";
  return cStr.substr(dwDay - 1, 1);
}

std::string KW_TsFmtAbsenceFlag(const std::string& flag) {
  static const CodeText table[] = {{"N", "-"},         {"A", "A:BothFull"}, {"B", "B:1stFull"},
                                   {"C", "C:2ndFull"}, {"H", "H:BothDisc"}, {"I", "I:1stDisc"},
                                   {"J", "J:2ndDisc"}, {"X", "X:BothFull"}, {"O", "O:BothDis"},
                                   {"=", "n/a"}};
  // Matched exactly, so a lower-case or blank flag prints 'Error'.
  return Lookup(flag, table, "Error");
}

std::string KW_TsFmtBaSchoolFlag(const std::string& flag) {
  static const CodeText table[] = {{"N", "-"}, {"Y", "Yes"}};
  return Lookup(flag, table, "Error");
}

std::string KW_TsFmtCasualFlag(const std::string& flag) {
  static const CodeText table[] = {{"N", "-"},       {"F", "1st Set"}, {"S", "2nd Set"},
                                   {"Y", "All Day"}, {"P", "Pub Hol"}, {"Q", "Pub 1st"},
                                   {"R", "Pub 2nd"}};
  return Lookup(flag, table, "Error");
}

std::string KW_TsFmtOn24HrFlag(const std::string& flag) {
  static const CodeText table[] = {{"N", "-"}, {"F", "1st Set"}, {"S", "2nd Set"}};
  return Lookup(flag, table, "Error");
}

std::string KW_TsFmtBookingType(const std::string& cBoType) {
  static const CodeText table[] = {{"C", "Casual"},
                                   {"W", "Weekly"},
                                   {"2", "2 Week Roster"},
                                   {"3", "3 Week Roster"},
                                   {"4", "4 Week Roster"}};
  return Lookup(cBoType, table, "Unknown");
}

std::string KW_TsFmtBookingWeek(const std::string& cBoType, const std::string& cWeek) {
  // Week 1 of a weekly or casual booking prints the type alone. Every other pair is spelt out:
  // ('2', '2') gives 'Week 2 (2 week Roster)'.
  if (cWeek == "1" && cBoType == "W") return "Weekly";
  if (cWeek == "1" && cBoType == "C") return "Casual";
  return "Week" + std::string(" ") + cWeek + " " + "(" + cBoType + " " + "week Roster)";
}

std::string KW_TsFmtFsType(const std::string& cFsType) {
  static const CodeText table[] = {{"M", "Main"}, {"A", "Alternate"}};
  return Lookup(cFsType, table, "Unknown");
}

double KW_TsCalcJfaHrs(double r8StdHrs, double r8NonStdHrs, const std::string& cJfaIndicator,
                       double r8JfaMaxHrs) {
  // Only the exact code 'N' turns JFA off; any other indicator, blank included, lets the hours
  // count.
  if (cJfaIndicator == "N") return 0.0;
  if (KW_Real8ZeroValue(r8JfaMaxHrs)) return 0.0;
  // Standard and non-standard hours are summed with the sign dropped, then capped: 6 and 2.5 hours
  // with a cap of 7.5 give 7.5.
  double hours = std::fabs(r8StdHrs + r8NonStdHrs);
  if (KW_Real8ZeroValue(hours)) return 0.0;
  double cap = KW_RoundReal8(r8JfaMaxHrs, 2);
  double rounded = KW_RoundReal8(hours, 2);
  return cap < rounded ? cap : rounded;
}

std::string TsFmtTimeSlot(const std::string& slot) {
  // A blank slot is returned as it came, keeping its width; anything else goes through the picture
  // that puts a colon after the hour.
  if (IsEmptyText(slot)) return slot;
  return PictureText(slot, "@R 99:99a");
}

std::string TsFmtBookedSlot(const std::string& slot, const std::string& booked) {
  std::string shown = TsFmtTimeSlot(slot);
  // Only an exact 'Y' shows the time.
  if (booked == "Y") return shown;
  // Hidden, but as wide as the time it hides, so the report's columns stay in line.
  return std::string(shown.size(), ' ');
}

std::string TsFmtReal8(double r8Value) { return TrimLeft(PictureNumber(r8Value, "999,999.99")); }

}  // namespace tovin
