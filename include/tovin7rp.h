/* Tovin7RP, the report function library: the C interface the report designer loads.
 * The library owns every result it hands out; the host owns every argument it passes.
 *
 * Conventions:
 *  1. Report functions (KTRP_*) take (int argc, const ReportValue* argv) and return one
 *     ReportValue by value. An argument the expression leaves out is nil or beyond argc;
 *     a missing or wrongly typed argument takes its default, it never fails.
 *  2. Texts are single-byte. A text argument is `count` bytes at `as.text` (no NUL needed;
 *     NULL or a negative count is the empty text). A text result is NUL-terminated too.
 *  3. Ownership: a text or array result (and every text inside an array) belongs to the
 *     library and stays valid until the next call of any function of the library on the
 *     same thread. Copy what you keep. Nothing is ever freed by the host.
 *  4. Dates are day numbers (the Julian day number: 2456479 is 5 July 2013); 0 is the
 *     empty date. Day numbers outside 1 January 0001 .. 31 December 9999 count as empty.
 *  5. Workers (KW_*) take typed arguments: const char* texts (NUL-terminated; NULL is the
 *     empty text), int32_t logicals (0 false), int32_t dates, doubles for float and
 *     double. Their text results follow rule 3.
 *  6. One thread: the designer calls the library from its own thread only. Results are
 *     kept per thread, but KTRP_StoD changes the library's date format for its call.
 *  7. Nothing is thrown and nothing is printed; bad input gives the worker's own text
 *     ("Unknown", "Error", "???", blanks).
 *  8. On 32-bit Windows every export is __cdecl (TOVIN7RP_CALL): the caller removes the
 *     arguments, so a host that passes a different number of arguments than a function
 *     takes cannot unbalance its stack, and the names stay undecorated ("KTRP_FmtName",
 *     not "_KTRP_FmtName@8") for GetProcAddress. A ReportValue is 16 bytes (the union at
 *     offset 8) and comes back through a hidden pointer the caller passes first, as every
 *     Windows C compiler returns a struct of that size.
 */
#ifndef TOVIN7RP_H_
#define TOVIN7RP_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library itself is built with TOVIN7RP_BUILD, code that links its objects in with
 * TOVIN7RP_STATIC; other hosts see imports. */
#if defined(_WIN32)
#if defined(TOVIN7RP_BUILD)
#define TOVIN7RP_API __declspec(dllexport)
#elif defined(TOVIN7RP_STATIC)
#define TOVIN7RP_API
#else
#define TOVIN7RP_API __declspec(dllimport)
#endif
#define TOVIN7RP_CALL __cdecl
#else
#define TOVIN7RP_API __attribute__((visibility("default")))
#define TOVIN7RP_CALL
#endif

typedef enum ReportValueKind {
  TOVIN_RV_NIL = 0,
  TOVIN_RV_INTEGER = 1, /* as.integer, 32-bit signed */
  TOVIN_RV_FLOAT = 2,   /* as.number, an IEEE double */
  TOVIN_RV_DATE = 3,    /* as.date, a day number, 0 the empty date */
  TOVIN_RV_TEXT = 4,    /* as.text with count bytes */
  TOVIN_RV_LOGICAL = 5, /* as.logical, 0 false, else true */
  TOVIN_RV_ARRAY = 6    /* as.items with count values; only from rpFunctionList */
} ReportValueKind;

typedef struct ReportValue ReportValue;
struct ReportValue {
  int32_t kind;  /* a ReportValueKind; any other number is treated like nil */
  int32_t count; /* text: bytes; array: items; else 0 */
  union {
    int32_t integer;
    double number;
    int32_t date;
    int32_t logical;
    const char* text;
    const ReportValue* items;
  } as;
};

/* The catalogue: an array of the 57 signatures, in the designer's order. */
TOVIN7RP_API ReportValue TOVIN7RP_CALL rpFunctionList(void);
/* The class-initialisation entry: runs the one-time initialisation only. */
TOVIN7RP_API void TOVIN7RP_CALL Tovin7RP_ClassInit(void);

/* The 57 report functions, in export-name order. X(name) for each. */
/* clang-format off */
#define TOVIN7RP_REPORT_FUNCTIONS(X)                                                     \
  X(KTRP_AddDays) X(KTRP_Age) X(KTRP_CcmsPreschoolNameFromCode)                          \
  X(KTRP_DiaryTimeKey2TimeStr) X(KTRP_DsupCalcMethod) X(KTRP_FileSize2Str)               \
  X(KTRP_FmtAbn) X(KTRP_FmtAccountItemType) X(KTRP_FmtAddress) X(KTRP_FmtCarerCode)      \
  X(KTRP_FmtCcbPercentage) X(KTRP_FmtChildCode) X(KTRP_FmtChildSchemeCode)               \
  X(KTRP_FmtCrn) X(KTRP_FmtDiaryEntryType) X(KTRP_FmtDowAbbrPlusDate)                    \
  X(KTRP_FmtDsupAbbr) X(KTRP_FmtFamilyCode) X(KTRP_FmtFamilySchemeCode)                  \
  X(KTRP_FmtFeeRounding) X(KTRP_FmtHourRounding) X(KTRP_FmtHrsMin)                       \
  X(KTRP_FmtIntegerAsString) X(KTRP_FmtName) X(KTRP_FmtReal8AsDecimalString)             \
  X(KTRP_FmtReal8AsDecimalString2) X(KTRP_FmtReal8AsStrToOneDecimal)                     \
  X(KTRP_FmtReceiptCertification) X(KTRP_FmtReceiptNo) X(KTRP_FmtReceiptReason)          \
  X(KTRP_FmtPaymentCertification) X(KTRP_FmtProcessingPeriod) X(KTRP_FmtSex)             \
  X(KTRP_FmtTimesheetNo) X(KTRP_FmtTravelUnit) X(KTRP_TsFmtBookedTime) X(KTRP_Monday)    \
  X(KTRP_Real8CreditString) X(KTRP_RptDate) X(KTRP_RoundFloat) X(KTRP_RoundReal8)        \
  X(KTRP_StoD) X(KTRP_Sunday) X(KTRP_TimeKey2TimeStr) X(KTRP_TimesheetSubsidyStatus)     \
  X(KTRP_TsCalcJfaHrs) X(KTRP_TsExtractFlag) X(KTRP_TsExtractTimeStr)                    \
  X(KTRP_TsFmtAbsenceFlag) X(KTRP_TsFmtBaSchoolFlag) X(KTRP_TsFmtBookingWeek)            \
  X(KTRP_TsFmtBookingType) X(KTRP_TsFmtCasualFlag) X(KTRP_TsFmtOn24HrFlag)               \
  X(KTRP_TsFmtReal8Value) X(KTRP_TsFmtFsType) X(KTRP_TsFmtTime)
/* clang-format on */

typedef ReportValue(TOVIN7RP_CALL* Tovin7RP_ReportFunction)(int argc, const ReportValue* argv);
#define TOVIN7RP_DECLARE_(name) \
  TOVIN7RP_API ReportValue TOVIN7RP_CALL name(int argc, const ReportValue* argv);
TOVIN7RP_REPORT_FUNCTIONS(TOVIN7RP_DECLARE_)
#undef TOVIN7RP_DECLARE_

/* One pair of a choice list. Labels are the library's constants and live for ever. */
typedef struct Tovin7RP_FeeChoice {
  const char* label;
  double value;
} Tovin7RP_FeeChoice;
typedef struct Tovin7RP_HourChoice {
  const char* label;
  const char* code;
} Tovin7RP_HourChoice;

/* The workers, typed. */
TOVIN7RP_API const char* TOVIN7RP_CALL KW_Age(int32_t dStart, int32_t dEnd);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_CcmsPreschoolNameFromCode(const char* cCode);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_DiaryTimeKey2TimeStr(const char* cTimeKey);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FileSize2Str(double fBytes);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtAbn(const char* cAbn);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtAccountItemType(const char* cItemType);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtAddress(const char* cStreet, const char* cTown,
                                                     const char* cState, const char* cPcode);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtCarerCode(const char* cCaCode);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtCcbPercentage(const char* cCcbCalcOvrMethod,
                                                           double r8AnSubPer);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtChildCode(const char* cFaCode, const char* cChCode);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtChildSchemeCode(const char* cFaSchemeCode,
                                                             const char* cChSchemeCode,
                                                             int32_t lNullIfEmpty);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtCrn(const char* cCrn);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtDiaryEntryType(const char* cEntryType);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtDowAbbrPlusDate(const char* cRefDate, uint32_t dwDay);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtDsupAbbr(const char* cDsCalc);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtFamilyCode(const char* cFaCode);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtFamilySchemeCode(const char* cFaSchemeCode,
                                                              int32_t lNullIfEmpty);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtFeeRounding(double r8Rnd);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtHourRounding(const char* cRnd);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtIntegerAsString(int32_t liValue, int32_t lGrouping,
                                                             int32_t lBlankZero);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtName(const char* cFirstName, const char* cSurName);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtPaymentCertification(const char* cPayCertifyCode,
                                                                  const char* cPaidReceived,
                                                                  const char* cDollarValue);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtReal8AsDecimalString(double r8Value, int32_t lGrouping,
                                                                  int32_t lBlankZero);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtReal8AsStrToOneDecimal(double r8Value,
                                                                    int32_t lBlankZero);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtReceiptCertification(const char* cReceiptCertifyCode,
                                                                  const char* cDollarValue);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtReceiptNo(const char* cReceiptNo);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtReceiptReason(const char* cReason, double nAdjAmt);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtSex(const char* cSex);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtTimesheetNo(const char* cTimesheetNo);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_FmtTravelUnit(const char* cTravelUnit);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_HrsMin(double r8DecimalHrsMin);
TOVIN7RP_API int32_t TOVIN7RP_CALL KW_Monday(int32_t dDate);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_ProcessingPeriodFormattedDisplayStr(int32_t dStartDate,
                                                                              int32_t dStopDate,
                                                                              int16_t siProcWeeks);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_Real8CreditString(double r8Value);
TOVIN7RP_API int32_t TOVIN7RP_CALL KW_Real8ZeroValue(double r8Value);
/* The choice lists: copies up to capacity pairs into the caller's array and returns how
 * many the list has (call with NULL, 0 to learn the size). The caller owns its array. */
TOVIN7RP_API int32_t TOVIN7RP_CALL KW_RndFeeComboBoxArray(int32_t lRestricted,
                                                          Tovin7RP_FeeChoice* out,
                                                          int32_t capacity);
TOVIN7RP_API int32_t TOVIN7RP_CALL KW_RndHrsComboBoxArray(int32_t lRestricted,
                                                          Tovin7RP_HourChoice* out,
                                                          int32_t capacity);
TOVIN7RP_API double TOVIN7RP_CALL KW_RoundFloat(double fNumber, int32_t liPlaces);
TOVIN7RP_API double TOVIN7RP_CALL KW_RoundReal8(double fNumber, int32_t liPlaces);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_RptDate(int32_t dDate);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_ShortDayStr(uint32_t nDay);
TOVIN7RP_API int32_t TOVIN7RP_CALL KW_StoD(const char* cDate);
TOVIN7RP_API int32_t TOVIN7RP_CALL KW_Sunday(int32_t dDate);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TimeDecimal2Str(double r8Time);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TimeKey2TimeStr(const char* cTimeKey);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TimesheetSubsidyStatus(const char* cSubsidyConfirmed);
TOVIN7RP_API double TOVIN7RP_CALL KW_TsCalcJfaHrs(double r8StdHrs, double r8NonStdHrs,
                                                  const char* cJfaIndicator, double r8JfaMaxHrs);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsExtractFlag(const char* cStr, uint32_t dwDay);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsExtractTimeStr(const char* cStr, uint32_t dwDay);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsFmtAbsenceFlag(const char* flag);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsFmtBaSchoolFlag(const char* flag);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsFmtBookingType(const char* cBoType);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsFmtBookingWeek(const char* cBoType, const char* cWeek);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsFmtCasualFlag(const char* flag);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsFmtFsType(const char* cFsType);
TOVIN7RP_API const char* TOVIN7RP_CALL KW_TsFmtOn24HrFlag(const char* flag);

#ifdef __cplusplus
}
#endif

#endif /* TOVIN7RP_H_ */
