#include "reportfn/formatters_dates.h"

#include <cmath>
#include <cstdio>

#include "shared/numbers.h"
#include "shared/picture.h"

namespace tovin {

std::string KW_Age(Date dStart, Date dEnd) {
  if (dStart.empty() || dEnd.empty()) return "   y  m";
  if (dEnd < dStart) return "***y**m";
  int y1 = dStart.year(), m1 = dStart.month();
  int y2 = dEnd.year(), m2 = dEnd.month();
  if (dStart.day() > dEnd.day()) ++m1;  // the last month is not complete
  if (m1 > m2) {
    m2 += 12;
    ++y1;
  }
  int years = y2 - y1;
  int months = m2 - m1;  // 0 to 11
  // Kept as whole numbers: the packed form years.months of the rule is the same age
  // without its binary fractions.
  if (years > 999 || (years == 999 && months > 0)) return "***y**m";
  char out[32];
  if (years < 1) {
    std::snprintf(out, sizeof out, "    %2dm", months);
  } else {
    std::snprintf(out, sizeof out, "%3dy%2dm", years, months);
  }
  return out;
}

std::string KW_RptDate(Date dDate) {
  static const char* const kMonths[] = {"",        "January",  "February", "March",  "April",
                                        "May",     "June",     "July",     "August", "September",
                                        "October", "November", "December"};
  int month = dDate.month();
  char out[48];
  std::snprintf(out, sizeof out, "%d %s %4d", dDate.day(),
                month >= 1 && month <= 12 ? kMonths[month] : "", dDate.year());
  return out;
}

Date KW_Monday(Date dDate) {
  if (dDate.empty()) return Date();
  int dow = dDate.DayOfWeek();  // 1 = Sunday
  return dDate.AddDays(dow == 1 ? -6 : -(dow - 2));
}

Date KW_Sunday(Date dDate) {
  if (dDate.empty()) return Date();
  int dow = dDate.DayOfWeek();
  return dow == 1 ? dDate : dDate.AddDays(8 - dow);
}

std::string KW_ProcessingPeriodFormattedDisplayStr(Date dStartDate, Date dStopDate,
                                                   int16_t siProcWeeks) {
  return PictureDate(KW_Monday(dStartDate), "@D") + "  to  " + PictureDate(dStopDate, "@D") +
         "  (" + TrimLeft(PictureNumber(siProcWeeks, "999")) + " week" +
         (siProcWeeks == 1 ? "" : "s") + ")";
}

std::string KW_FmtDowAbbrPlusDate(const std::string& cRefDate, uint32_t dwDay) {
  if (IsEmptyText(cRefDate) || dwDay < 1 || dwDay > 7) return "";
  Date ref = KW_StoD(cRefDate);
  if (ref.empty()) return "";
  return KW_ShortDayStr(dwDay) + "  " +
         PictureDate(KW_Monday(ref).AddDays(static_cast<int32_t>(dwDay) - 1), "@D");
}

std::string KW_TimeDecimal2Str(double r8Time) {
  if (!std::isfinite(r8Time)) r8Time = 0.0;
  double whole = std::trunc(r8Time);
  // Hour 24 is the end of the day: midnight, whatever its fraction says.
  if (whole == 24.0) return "1200a";
  const int minute = static_cast<int>(KW_RoundReal8(FlooredRemainder(r8Time, 1.0) * 60.0, 0));
  if (whole < 0.0) whole = 0.0;  // prints as 12 in the morning either way
  // Only where the hour and minute are no time of day are they taken round the clock: a
  // minute that rounds to 60 is the next hour ('1160p' is not a time) and an hour past 24
  // is the next day (25.5 is '0130a', never '1330p').
  if (whole > 24.0) whole = std::fmod(whole, 24.0);
  const int day_minutes = (static_cast<int>(whole) * 60 + minute) % (24 * 60);
  int hour = day_minutes / 60;
  const char* suffix = hour >= 12 ? "p" : "a";
  if (hour == 0) hour = 12;
  else if (hour > 12) hour -= 12;
  char out[32];
  std::snprintf(out, sizeof out, "%02d%02d%s", hour, day_minutes % 60, suffix);
  return out;
}

std::string KW_TimeKey2TimeStr(const std::string& cTimeKey) {
  if (IsEmptyText(cTimeKey)) return "     ";
  return KW_TimeDecimal2Str(ReadNumber(cTimeKey));
}

std::string KW_DiaryTimeKey2TimeStr(const std::string& cTimeKey) {
  return KW_TimeKey2TimeStr(cTimeKey);
}

}  // namespace tovin
