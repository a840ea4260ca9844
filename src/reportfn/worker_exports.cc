// The KW_ workers under their own names for hosts that call them with typed arguments.
// They skip the one-time initialisation, as the report functions' callers expect.

#include <string>

#include "reportfn/args.h"
#include "reportfn/formatters_codes.h"
#include "reportfn/formatters_dates.h"
#include "reportfn/formatters_numbers.h"
#include "reportfn/formatters_timesheet.h"
#include "shared/numbers.h"
#include "tovin7rp.h"

namespace {

// A null pointer from the host becomes an empty string, so every text argument reaches the workers
// as a std::string.
std::string S(const char* text) { return text == nullptr ? std::string() : std::string(text); }
// Each text result is passed through KeepText, and what that returns is what the host receives as
// const char*.
const char* K(const std::string& text) { return tovin::KeepText(text); }
// Dates cross the boundary as int32 day numbers; incoming ones go through DateFromHost, and
// returned Dates come back out through day_number().
tovin::Date D(int32_t day_number) { return tovin::DateFromHost(day_number); }

}  // namespace

extern "C" {

// Both day numbers become Dates before the worker sees them; only the result is text.
const char* KW_Age(int32_t dStart, int32_t dEnd) { return K(tovin::KW_Age(D(dStart), D(dEnd))); }
const char* KW_CcmsPreschoolNameFromCode(const char* cCode) {
  return K(tovin::KW_CcmsPreschoolNameFromCode(S(cCode)));
}
const char* KW_DiaryTimeKey2TimeStr(const char* cTimeKey) {
  return K(tovin::KW_DiaryTimeKey2TimeStr(S(cTimeKey)));
}
const char* KW_FileSize2Str(double fBytes) { return K(tovin::KW_FileSize2Str(fBytes)); }
const char* KW_FmtAbn(const char* cAbn) { return K(tovin::KW_FmtAbn(S(cAbn))); }
const char* KW_FmtAccountItemType(const char* cItemType) {
  return K(tovin::KW_FmtAccountItemType(S(cItemType)));
}
const char* KW_FmtAddress(const char* cStreet, const char* cTown, const char* cState,
                          const char* cPcode) {
  return K(tovin::KW_FmtAddress(S(cStreet), S(cTown), S(cState), S(cPcode)));
}
const char* KW_FmtCarerCode(const char* cCaCode) { return K(tovin::KW_FmtCarerCode(S(cCaCode))); }
const char* KW_FmtCcbPercentage(const char* cCcbCalcOvrMethod, double r8AnSubPer) {
  return K(tovin::KW_FmtCcbPercentage(S(cCcbCalcOvrMethod), r8AnSubPer));
}
const char* KW_FmtChildCode(const char* cFaCode, const char* cChCode) {
  return K(tovin::KW_FmtChildCode(S(cFaCode), S(cChCode)));
}
const char* KW_FmtChildSchemeCode(const char* cFaSchemeCode, const char* cChSchemeCode,
                                  int32_t lNullIfEmpty) {
  // Host flags are int32 and any nonzero value counts as true, so 1 and -1 both switch
  // lNullIfEmpty on.
  return K(tovin::KW_FmtChildSchemeCode(S(cFaSchemeCode), S(cChSchemeCode), lNullIfEmpty != 0));
}
const char* KW_FmtCrn(const char* cCrn) { return K(tovin::KW_FmtCrn(S(cCrn))); }
const char* KW_FmtDiaryEntryType(const char* cEntryType) {
  return K(tovin::KW_FmtDiaryEntryType(S(cEntryType)));
}
// The reference date stays text here and is not converted with D; dwDay passes through unchanged.
const char* KW_FmtDowAbbrPlusDate(const char* cRefDate, uint32_t dwDay) {
  return K(tovin::KW_FmtDowAbbrPlusDate(S(cRefDate), dwDay));
}
const char* KW_FmtDsupAbbr(const char* cDsCalc) { return K(tovin::KW_FmtDsupAbbr(S(cDsCalc))); }
const char* KW_FmtFamilyCode(const char* cFaCode) { return K(tovin::KW_FmtFamilyCode(S(cFaCode))); }
const char* KW_FmtFamilySchemeCode(const char* cFaSchemeCode, int32_t lNullIfEmpty) {
  return K(tovin::KW_FmtFamilySchemeCode(S(cFaSchemeCode), lNullIfEmpty != 0));
}
const char* KW_FmtFeeRounding(double r8Rnd) { return K(tovin::KW_FmtFeeRounding(r8Rnd)); }
const char* KW_FmtHourRounding(const char* cRnd) { return K(tovin::KW_FmtHourRounding(S(cRnd))); }
// Grouping and blank-zero arrive as int32 and become bools by the nonzero rule.
const char* KW_FmtIntegerAsString(int32_t liValue, int32_t lGrouping, int32_t lBlankZero) {
  return K(tovin::KW_FmtIntegerAsString(liValue, lGrouping != 0, lBlankZero != 0));
}
const char* KW_FmtName(const char* cFirstName, const char* cSurName) {
  return K(tovin::KW_FmtName(S(cFirstName), S(cSurName)));
}
const char* KW_FmtPaymentCertification(const char* cPayCertifyCode, const char* cPaidReceived,
                                       const char* cDollarValue) {
  return K(
      tovin::KW_FmtPaymentCertification(S(cPayCertifyCode), S(cPaidReceived), S(cDollarValue)));
}
const char* KW_FmtReal8AsDecimalString(double r8Value, int32_t lGrouping, int32_t lBlankZero) {
  return K(tovin::KW_FmtReal8AsDecimalString(r8Value, lGrouping != 0, lBlankZero != 0));
}
const char* KW_FmtReal8AsStrToOneDecimal(double r8Value, int32_t lBlankZero) {
  return K(tovin::KW_FmtReal8AsStrToOneDecimal(r8Value, lBlankZero != 0));
}
const char* KW_FmtReceiptCertification(const char* cReceiptCertifyCode, const char* cDollarValue) {
  return K(tovin::KW_FmtReceiptCertification(S(cReceiptCertifyCode), S(cDollarValue)));
}
const char* KW_FmtReceiptNo(const char* cReceiptNo) {
  return K(tovin::KW_FmtReceiptNo(S(cReceiptNo)));
}
const char* KW_FmtReceiptReason(const char* cReason, double nAdjAmt) {
  return K(tovin::KW_FmtReceiptReason(S(cReason), nAdjAmt));
}
const char* KW_FmtSex(const char* cSex) { return K(tovin::KW_FmtSex(S(cSex))); }
const char* KW_FmtTimesheetNo(const char* cTimesheetNo) {
  return K(tovin::KW_FmtTimesheetNo(S(cTimesheetNo)));
}
const char* KW_FmtTravelUnit(const char* cTravelUnit) {
  return K(tovin::KW_FmtTravelUnit(S(cTravelUnit)));
}
const char* KW_HrsMin(double r8DecimalHrsMin) { return K(tovin::KW_HrsMin(r8DecimalHrsMin)); }
// Returns a day number, not text: the worker's Date is unwrapped with day_number().
int32_t KW_Monday(int32_t dDate) { return tovin::KW_Monday(D(dDate)).day_number(); }
const char* KW_ProcessingPeriodFormattedDisplayStr(int32_t dStartDate, int32_t dStopDate,
                                                   int16_t siProcWeeks) {
  // siProcWeeks keeps its int16 width all the way to the worker.
  return K(tovin::KW_ProcessingPeriodFormattedDisplayStr(D(dStartDate), D(dStopDate), siProcWeeks));
}
const char* KW_Real8CreditString(double r8Value) { return K(tovin::KW_Real8CreditString(r8Value)); }
// The worker's bool becomes exactly 1 or 0, so the host can compare the result with 1.
int32_t KW_Real8ZeroValue(double r8Value) { return tovin::KW_Real8ZeroValue(r8Value) ? 1 : 0; }

// Writes at most capacity choices into out but always returns the full count, so a host can call
// once with out null or capacity 0 to learn the size, then again with a large enough array.
// Example: 5 choices, capacity 3: entries 0 to 2 are written and 5 is returned. A negative
// capacity writes nothing.
int32_t KW_RndFeeComboBoxArray(int32_t lRestricted, Tovin7RP_FeeChoice* out, int32_t capacity) {
  int count = 0;
  // A nonzero lRestricted selects the restricted list; RndFeeChoices fills count.
  const tovin::FeeChoice* list = tovin::RndFeeChoices(lRestricted != 0, &count);
  // out is tested in the loop condition, so a null out skips the copy but the count is still
  // reported.
  for (int i = 0; out != nullptr && i < count && i < capacity; ++i) {
    out[i].label = list[i].label;
    out[i].value = list[i].value;
  }
  return count;
}

// Same contract as the fee array: the full count comes back, with label and code copied into at
// most capacity entries.
int32_t KW_RndHrsComboBoxArray(int32_t lRestricted, Tovin7RP_HourChoice* out, int32_t capacity) {
  int count = 0;
  const tovin::HourChoice* list = tovin::RndHrsChoices(lRestricted != 0, &count);
  for (int i = 0; out != nullptr && i < count && i < capacity; ++i) {
    out[i].label = list[i].label;
    out[i].code = list[i].code;
  }
  return count;
}

// Numeric results pass straight through; only text and date values need wrapping.
double KW_RoundFloat(double fNumber, int32_t liPlaces) {
  return tovin::KW_RoundFloat(fNumber, liPlaces);
}
double KW_RoundReal8(double fNumber, int32_t liPlaces) {
  return tovin::KW_RoundReal8(fNumber, liPlaces);
}
const char* KW_RptDate(int32_t dDate) { return K(tovin::KW_RptDate(D(dDate))); }
const char* KW_ShortDayStr(uint32_t nDay) { return K(tovin::KW_ShortDayStr(nDay)); }
// Text date in, day number out; a null cDate reaches the worker as an empty string.
int32_t KW_StoD(const char* cDate) { return tovin::KW_StoD(S(cDate)).day_number(); }
int32_t KW_Sunday(int32_t dDate) { return tovin::KW_Sunday(D(dDate)).day_number(); }
const char* KW_TimeDecimal2Str(double r8Time) { return K(tovin::KW_TimeDecimal2Str(r8Time)); }
const char* KW_TimeKey2TimeStr(const char* cTimeKey) {
  return K(tovin::KW_TimeKey2TimeStr(S(cTimeKey)));
}
const char* KW_TimesheetSubsidyStatus(const char* cSubsidyConfirmed) {
  return K(tovin::KW_TimesheetSubsidyStatus(S(cSubsidyConfirmed)));
}
// Returns the worker's double directly; only the indicator needs converting to a string.
double KW_TsCalcJfaHrs(double r8StdHrs, double r8NonStdHrs, const char* cJfaIndicator,
                       double r8JfaMaxHrs) {
  return tovin::KW_TsCalcJfaHrs(r8StdHrs, r8NonStdHrs, S(cJfaIndicator), r8JfaMaxHrs);
}
// The day index is handed on unchanged with the text to extract from.
const char* KW_TsExtractFlag(const char* cStr, uint32_t dwDay) {
  return K(tovin::KW_TsExtractFlag(S(cStr), dwDay));
}
const char* KW_TsExtractTimeStr(const char* cStr, uint32_t dwDay) {
  return K(tovin::KW_TsExtractTimeStr(S(cStr), dwDay));
}
const char* KW_TsFmtAbsenceFlag(const char* flag) { return K(tovin::KW_TsFmtAbsenceFlag(S(flag))); }
const char* KW_TsFmtBaSchoolFlag(const char* flag) {
  return K(tovin::KW_TsFmtBaSchoolFlag(S(flag)));
}
const char* KW_TsFmtBookingType(const char* cBoType) {
  return K(tovin::KW_TsFmtBookingType(S(cBoType)));
}
const char* KW_TsFmtBookingWeek(const char* cBoType, const char* cWeek) {
  return K(tovin::KW_TsFmtBookingWeek(S(cBoType), S(cWeek)));
}
const char* KW_TsFmtCasualFlag(const char* flag) { return K(tovin::KW_TsFmtCasualFlag(S(flag))); }
const char* KW_TsFmtFsType(const char* cFsType) { return K(tovin::KW_TsFmtFsType(S(cFsType))); }
const char* KW_TsFmtOn24HrFlag(const char* flag) { return K(tovin::KW_TsFmtOn24HrFlag(S(flag))); }

}  // extern "C"
