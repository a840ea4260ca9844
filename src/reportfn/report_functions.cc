// The KTRP_ report functions: each takes the designer's loosely typed arguments, applies
// its defaults and calls its worker. None of them fails on a missing or odd argument.

#include <cstdint>
#include <limits>
#include <string>

#include "reportfn/args.h"
#include "reportfn/formatters_codes.h"
#include "reportfn/formatters_dates.h"
#include "reportfn/formatters_numbers.h"
#include "reportfn/formatters_timesheet.h"
#include "shared/numbers.h"
#include "tovin7rp.h"

using tovin::Args;
using tovin::TextResult;

// REPORT_FUNCTION(name) expands to the exported entry point name, which runs the guarded
// initialisation and wraps argc and argv in Args. It then opens the body of a static helper,
// name_, which the braces after the macro complete; inside that body the arguments are the Args
// named a. The forward declaration lets the entry point call name_ before its body appears.
#define REPORT_FUNCTION(name)                           \
  static ReportValue name##_(const Args& a);            \
  ReportValue name(int argc, const ReportValue* argv) { \
    tovin::EnsureInitialised();                         \
    return name##_(Args(argc, argv));                   \
  }                                                     \
  static ReportValue name##_(const Args& a)

namespace {

// Rounding to more places than a double holds changes nothing; the bound keeps the power of
// ten and its negation well inside the worker's range.
int32_t Places(const Args& a, int i) {
  // A missing or non-numeric place count means 0, and counts beyond 1000 either way are held at
  // the bound.
  int32_t places = a.Int32(i, 0);
  if (places > 1000) return 1000;
  if (places < -1000) return -1000;
  return places;
}

// Slot and Flag share the timesheet argument layout: the packed text first, the day second. A
// missing day is 0, which is out of range, so such calls print five spaces or '?'.
std::string Slot(const Args& a) { return tovin::KW_TsExtractTimeStr(a.Text(0, ""), a.Day(1, 0)); }

std::string Flag(const Args& a) { return tovin::KW_TsExtractFlag(a.Text(0, ""), a.Day(1, 0)); }

// The expression language's "+": a date and a number of days make a date; numbers add;
// texts join; anything else has no sum and gives nil.
ReportValue Sum(const Args& a) {
  ReportValue x = a.At(0), y = a.At(1);
  // Moves a date that came first into y, so both orders take the date branch: (date, 3) and (3,
  // date) give the same result.
  if (x.kind == TOVIN_RV_DATE && a.IsNumeric(1)) std::swap(x, y);
  if (y.kind == TOVIN_RV_DATE && (x.kind == TOVIN_RV_INTEGER || x.kind == TOVIN_RV_FLOAT)) {
    tovin::Date date = tovin::DateFromHost(y.as.date);
    // An empty date, including a host day number outside years 1 to 9999, stays empty whatever the
    // number of days.
    if (date.empty()) return tovin::DateResult(date);
    double days = x.kind == TOVIN_RV_INTEGER ? x.as.integer : x.as.number;
    // The days are held within ten million either way, so the 64-bit sum cannot overflow.
    int64_t moved = date.day_number() + tovin::ClampWhole(days, -10000000, 10000000);
    // Out of the calendar (before year 1 or after 9999) there is no date to give.
    if (moved < INT32_MIN || moved > INT32_MAX) return tovin::DateResult(tovin::Date());
    // DateFromHost gives the empty date if the moved day lands outside years 1 to 9999.
    return tovin::DateResult(tovin::DateFromHost(static_cast<int32_t>(moved)));
  }
  if (x.kind == TOVIN_RV_INTEGER && y.kind == TOVIN_RV_INTEGER) {
    // Two integers add in 64 bits. A sum that fits stays an integer; otherwise it comes back as a
    // float, so 2147483647 + 1 gives 2147483648.0.
    int64_t sum = static_cast<int64_t>(x.as.integer) + y.as.integer;
    if (sum >= INT32_MIN && sum <= INT32_MAX) {
      return tovin::IntegerResult(static_cast<int32_t>(sum));
    }
    return tovin::FloatResult(static_cast<double>(sum));
  }
  // Any other numeric pair adds as doubles.
  if (a.IsNumeric(0) && a.IsNumeric(1)) return tovin::FloatResult(a.Number(0, 0) + a.Number(1, 0));
  if (x.kind == TOVIN_RV_TEXT && y.kind == TOVIN_RV_TEXT) {
    // Two texts join in order.
    return TextResult(a.Text(0, "") + a.Text(1, ""));
  }
  return tovin::NilResult();
}

}  // namespace

extern "C" {

REPORT_FUNCTION(KTRP_AddDays) { return Sum(a); }

REPORT_FUNCTION(KTRP_Age) { return TextResult(tovin::KW_Age(a.DateArg(0), a.DateArg(1))); }

REPORT_FUNCTION(KTRP_CcmsPreschoolNameFromCode) {
  // A non-text code goes to the worker as a space, which no row holds, so it prints a space.
  if (!a.IsText(0)) return TextResult(tovin::KW_CcmsPreschoolNameFromCode(" "));
  std::string code = a.Text(0, "");
  // The second argument is a 1-based position in the code: ('OI', 2) looks up 'I' and gives
  // 'Inhouse'.
  uint32_t day = a.Day(1, 0);
  // A position outside the code (0 included) has no character, which names nothing.
  std::string one = day >= 1 && day <= code.size() ? code.substr(day - 1, 1) : "";
  return TextResult(tovin::KW_CcmsPreschoolNameFromCode(one));
}

REPORT_FUNCTION(KTRP_DiaryTimeKey2TimeStr) {
  // A missing time key becomes five spaces, which the worker treats as blank and prints as five
  // spaces.
  return TextResult(tovin::KW_DiaryTimeKey2TimeStr(a.Text(0, "     ")));
}

REPORT_FUNCTION(KTRP_DsupCalcMethod) {
  // A missing argument reads as 'U', which no row holds, so it prints 'Unknown'.
  return TextResult(tovin::DsupCalcMethodText(a.Text(0, "U")));
}

REPORT_FUNCTION(KTRP_FileSize2Str) { return TextResult(tovin::KW_FileSize2Str(a.Number(0, 0))); }

REPORT_FUNCTION(KTRP_FmtAbn) { return TextResult(tovin::KW_FmtAbn(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_FmtAccountItemType) {
  return TextResult(tovin::KW_FmtAccountItemType(a.Text(0, "")));
}

REPORT_FUNCTION(KTRP_FmtAddress) {
  return TextResult(
      tovin::KW_FmtAddress(a.Text(0, ""), a.Text(1, ""), a.Text(2, ""), a.Text(3, "")));
}

REPORT_FUNCTION(KTRP_FmtCarerCode) { return TextResult(tovin::KW_FmtCarerCode(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_FmtCcbPercentage) {
  // A missing method reads as a space, so the percentage is printed.
  return TextResult(tovin::KW_FmtCcbPercentage(a.Text(0, " "), a.Number(1, 0)));
}

REPORT_FUNCTION(KTRP_FmtChildCode) {
  return TextResult(tovin::KW_FmtChildCode(a.Text(0, ""), a.Text(1, "")));
}

REPORT_FUNCTION(KTRP_FmtChildSchemeCode) {
  // lNullIfEmpty defaults to true, so blank family and child codes print nothing unless the caller
  // passes false.
  return TextResult(tovin::KW_FmtChildSchemeCode(a.Text(0, ""), a.Text(1, ""), a.Logical(2, true)));
}

REPORT_FUNCTION(KTRP_FmtCrn) { return TextResult(tovin::KW_FmtCrn(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_FmtDiaryEntryType) {
  return TextResult(tovin::KW_FmtDiaryEntryType(a.Text(0, " ")));
}

REPORT_FUNCTION(KTRP_FmtDowAbbrPlusDate) {
  return TextResult(tovin::KW_FmtDowAbbrPlusDate(a.Text(0, ""), a.Day(1, 0)));
}

REPORT_FUNCTION(KTRP_FmtDsupAbbr) { return TextResult(tovin::KW_FmtDsupAbbr(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_FmtFamilyCode) { return TextResult(tovin::KW_FmtFamilyCode(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_FmtFamilySchemeCode) {
  return TextResult(tovin::KW_FmtFamilySchemeCode(a.Text(0, ""), a.Logical(1, true)));
}

REPORT_FUNCTION(KTRP_FmtFeeRounding) {
  return TextResult(tovin::KW_FmtFeeRounding(a.Number(0, 0)));
}

REPORT_FUNCTION(KTRP_FmtHourRounding) {
  return TextResult(tovin::KW_FmtHourRounding(a.Text(0, "")));
}

REPORT_FUNCTION(KTRP_FmtHrsMin) { return TextResult(tovin::KW_HrsMin(a.Number(0, 0))); }

// A fraction is cut toward zero, as the 32-bit argument of the worker takes it.
REPORT_FUNCTION(KTRP_FmtIntegerAsString) {
  // Grouping is always on here; the function's second argument is the blank-zero flag.
  return TextResult(tovin::KW_FmtIntegerAsString(a.Int32(0, 0), true, a.Logical(1, false)));
}

REPORT_FUNCTION(KTRP_FmtName) {
  return TextResult(tovin::KW_FmtName(a.Text(0, ""), a.Text(1, "")));
}

REPORT_FUNCTION(KTRP_FmtReal8AsDecimalString) {
  return TextResult(tovin::KW_FmtReal8AsDecimalString(a.Number(0, 0), true, a.Logical(1, false)));
}

REPORT_FUNCTION(KTRP_FmtReal8AsDecimalString2) {
  // Differs from KTRP_FmtReal8AsDecimalString only in passing false for grouping, which selects
  // the worker's other picture.
  return TextResult(tovin::KW_FmtReal8AsDecimalString(a.Number(0, 0), false, a.Logical(1, false)));
}

REPORT_FUNCTION(KTRP_FmtReal8AsStrToOneDecimal) {
  return TextResult(tovin::KW_FmtReal8AsStrToOneDecimal(a.Number(0, 0), a.Logical(1, false)));
}

REPORT_FUNCTION(KTRP_FmtReceiptCertification) {
  // A missing code reads as 'N', which matches none of the worker's codes, so it prints a single
  // space.
  return TextResult(tovin::KW_FmtReceiptCertification(a.Text(0, "N"), a.Text(1, "")));
}

REPORT_FUNCTION(KTRP_FmtReceiptNo) { return TextResult(tovin::KW_FmtReceiptNo(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_FmtReceiptReason) {
  return TextResult(tovin::KW_FmtReceiptReason(a.Text(0, ""), a.Number(1, 0)));
}

REPORT_FUNCTION(KTRP_FmtPaymentCertification) {
  return TextResult(
      tovin::KW_FmtPaymentCertification(a.Text(0, "N"), a.Text(1, ""), a.Text(2, "")));
}

REPORT_FUNCTION(KTRP_FmtProcessingPeriod) {
  // Missing or non-date arguments reach the worker as empty dates, and a week count outside 16
  // bits is held at its bound by Int16.
  return TextResult(
      tovin::KW_ProcessingPeriodFormattedDisplayStr(a.DateArg(0), a.DateArg(1), a.Int16(2, 0)));
}

REPORT_FUNCTION(KTRP_FmtSex) { return TextResult(tovin::KW_FmtSex(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_FmtTimesheetNo) { return TextResult(tovin::KW_FmtTimesheetNo(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_FmtTravelUnit) { return TextResult(tovin::KW_FmtTravelUnit(a.Text(0, ""))); }

REPORT_FUNCTION(KTRP_TsFmtBookedTime) {
  // The text and day come from arguments 0 and 1 through Slot, and the booked flag from argument
  // 2. A missing flag reads as 'N', which hides the time.
  return TextResult(tovin::TsFmtBookedSlot(Slot(a), a.Text(2, "N")));
}

REPORT_FUNCTION(KTRP_Monday) { return tovin::DateResult(tovin::KW_Monday(a.DateArg(0))); }

REPORT_FUNCTION(KTRP_Real8CreditString) {
  return TextResult(tovin::KW_Real8CreditString(a.Number(0, 0)));
}

REPORT_FUNCTION(KTRP_RptDate) {
  // Only a real date argument is formatted; anything else prints ten spaces instead of going
  // through DateArg's empty date.
  if (a.At(0).kind != TOVIN_RV_DATE) return TextResult(std::string(10, ' '));
  return TextResult(tovin::KW_RptDate(a.DateArg(0)));
}

REPORT_FUNCTION(KTRP_RoundFloat) {
  // Both rounding entry points read the places through Places, so a count of 1e9 is taken as 1000.
  return tovin::FloatResult(tovin::KW_RoundFloat(a.Number(0, 0), Places(a, 1)));
}

REPORT_FUNCTION(KTRP_RoundReal8) {
  return tovin::FloatResult(tovin::KW_RoundReal8(a.Number(0, 0), Places(a, 1)));
}

// KW_StoD reads day first; whatever format the caller had is back before we return.
REPORT_FUNCTION(KTRP_StoD) {
  tovin::FormatSettings& settings = tovin::CurrentFormat();
  // All the settings are copied and put back after the call, not just the two fields changed, so
  // anything else KW_StoD alters is restored too.
  const tovin::FormatSettings saved = settings;
  // With this format and century on, the first number is the day and the year carries its century.
  settings.date_format = "DD/MM/YYYY";
  settings.century = true;
  tovin::Date date = tovin::KW_StoD(a.Text(0, ""));
  settings = saved;
  return tovin::DateResult(date);
}

REPORT_FUNCTION(KTRP_Sunday) { return tovin::DateResult(tovin::KW_Sunday(a.DateArg(0))); }

REPORT_FUNCTION(KTRP_TimeKey2TimeStr) {
  // A missing time key reads as one space, which is blank text and prints as five spaces.
  return TextResult(tovin::KW_TimeKey2TimeStr(a.Text(0, " ")));
}

REPORT_FUNCTION(KTRP_TimesheetSubsidyStatus) {
  // A missing status reads as 'N' and so prints as an estimate.
  return TextResult(tovin::KW_TimesheetSubsidyStatus(a.Text(0, "N")));
}

REPORT_FUNCTION(KTRP_TsCalcJfaHrs) {
  // A missing indicator defaults to 'N', the one code that gives 0 hours.
  return tovin::FloatResult(
      tovin::KW_TsCalcJfaHrs(a.Number(0, 0), a.Number(1, 0), a.Text(2, "N"), a.Number(3, 0)));
}

REPORT_FUNCTION(KTRP_TsExtractFlag) { return TextResult(Flag(a)); }

REPORT_FUNCTION(KTRP_TsExtractTimeStr) { return TextResult(Slot(a)); }

// Flag's '?' for a missing day is in no flag table, so these labellers print 'Error'.
REPORT_FUNCTION(KTRP_TsFmtAbsenceFlag) { return TextResult(tovin::KW_TsFmtAbsenceFlag(Flag(a))); }

REPORT_FUNCTION(KTRP_TsFmtBaSchoolFlag) { return TextResult(tovin::KW_TsFmtBaSchoolFlag(Flag(a))); }

REPORT_FUNCTION(KTRP_TsFmtBookingWeek) {
  // A missing type or week reads as '?', which fails both special cases and gives 'Week ? (? week
  // Roster)'.
  return TextResult(tovin::KW_TsFmtBookingWeek(a.Text(0, "?"), a.Text(1, "?")));
}

REPORT_FUNCTION(KTRP_TsFmtBookingType) {
  // '?' matches no booking type, so it prints 'Unknown'.
  return TextResult(tovin::KW_TsFmtBookingType(a.Text(0, "?")));
}

REPORT_FUNCTION(KTRP_TsFmtCasualFlag) { return TextResult(tovin::KW_TsFmtCasualFlag(Flag(a))); }

REPORT_FUNCTION(KTRP_TsFmtOn24HrFlag) { return TextResult(tovin::KW_TsFmtOn24HrFlag(Flag(a))); }

REPORT_FUNCTION(KTRP_TsFmtReal8Value) {
  if (!a.IsNumeric(0)) return TextResult("???");
  return TextResult(tovin::TsFmtReal8(a.Number(0, 0)));
}

REPORT_FUNCTION(KTRP_TsFmtFsType) { return TextResult(tovin::KW_TsFmtFsType(a.Text(0, "?"))); }

// A blank slot passes through TsFmtTimeSlot unchanged, so a missing day prints five spaces.
REPORT_FUNCTION(KTRP_TsFmtTime) { return TextResult(tovin::TsFmtTimeSlot(Slot(a))); }

}  // extern "C"
