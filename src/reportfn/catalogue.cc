/*
 * Gives the report designer the list of the library's report-function signatures: a fixed table of
 * texts, handed out by CatalogueTexts and returned as one array result by rpFunctionList. Both
 * exported entry points run EnsureInitialised first, so whichever of them the designer calls first
 * still finds the library set up. The table's bound is kCatalogueSize from the header, so adding
 * or removing a row means changing that constant as well. The compiler rejects more rows than the
 * bound; fewer rows would leave null pointers at the end, which the count would still hand out.
 */
#include "reportfn/catalogue.h"

#include "reportfn/args.h"
#include "tovin7rp.h"

namespace tovin {
namespace {

// Fixed as the designer's layouts know them: rows 23, 25 and 26 lack the blank before
// ")", and "DSup" is spelt so here although the export is KTRP_DsupCalcMethod.
const char* const kCatalogue[kCatalogueSize] = {
    "KTRP_AddDays( dDate, nDays )",
    "KTRP_Age( dStart, dEnd )",
    "KTRP_CcmsPreschoolNameFromCode( cCode, dwDay )",
    "KTRP_DiaryTimeKey2TimeStr( cTimeKey )",
    "KTRP_DSupCalcMethod( cDsupCalc )",
    "KTRP_FileSize2Str( fBytes )",
    "KTRP_FmtAbn( cAbn )",
    "KTRP_FmtAccountItemType( cItemType )",
    "KTRP_FmtAddress( cStreet, cTown, cState, cPcode )",
    "KTRP_FmtCarerCode( cCaCode )",
    "KTRP_FmtCcbPercentage( cCcbCalcOvrMethod, r8AnSubPer )",
    "KTRP_FmtChildCode( cFaCode, cChCode )",
    "KTRP_FmtChildSchemeCode( cFaSchemeCode, cChSchemeCode, lNullIfEmpty )",
    "KTRP_FmtCrn( cCrn )",
    "KTRP_FmtDiaryEntryType( cEntryType )",
    "KTRP_FmtDowAbbrPlusDate( cRefDate, dwDay )",
    "KTRP_FmtDsupAbbr( cDsCalc )",
    "KTRP_FmtFamilyCode( cFaCode )",
    "KTRP_FmtFamilySchemeCode( cFaSchemeCode, lNullIfEmpty )",
    "KTRP_FmtFeeRounding( r8Rnd )",
    "KTRP_FmtHourRounding( cRnd )",
    "KTRP_FmtHrsMin( r8DecimalHrsMin )",
    "KTRP_FmtIntegerAsString( liValue, lBlankZero)",
    "KTRP_FmtName( cFirstName, cSurName )",
    "KTRP_FmtReal8AsDecimalString( r8Value, lBlankZero)",
    "KTRP_FmtReal8AsDecimalString2( r8Value, lBlankZero)",
    "KTRP_FmtReal8AsStrToOneDecimal( r8Value, lBlankZero )",
    "KTRP_FmtReceiptCertification( cReceiptCertifyCode, cDollarValue )",
    "KTRP_FmtReceiptNo( cReceiptNo )",
    "KTRP_FmtReceiptReason( cReason, nAdjAmt )",
    "KTRP_FmtPaymentCertification( cPayCertifyCode, cPaidReceived, cDollarValue )",
    "KTRP_FmtProcessingPeriod( dStartDate, dStopDate, siProcWeeks )",
    "KTRP_FmtSex( cSex )",
    "KTRP_FmtTimesheetNo( cTimesheetNo )",
    "KTRP_FmtTravelUnit( cTravelUnit )",
    "KTRP_TsFmtBookedTime( cTimeStr, dwDay, cBookedTime )",
    "KTRP_Monday( dDate )",
    "KTRP_Real8CreditString( r8Value )",
    "KTRP_RptDate( dDate )",
    "KTRP_RoundFloat( fNumber, liPlaces )",
    "KTRP_RoundReal8( r8Number, liPlaces )",
    "KTRP_StoD( cDate )",
    "KTRP_Sunday( dDate )",
    "KTRP_TimeKey2TimeStr( cTimeKey )",
    "KTRP_TimesheetSubsidyStatus( cSubsidyConfirmed )",
    "KTRP_TsCalcJfaHrs( r8StdHrs, r8NonStdHrs, cJfaIndicator, r8JfaMaxHrs )",
    "KTRP_TsExtractFlag( cStr, dwDay )",
    "KTRP_TsExtractTimeStr( cStr, dwDay )",
    "KTRP_TsFmtAbsenceFlag( cStr, dwDay )",
    "KTRP_TsFmtBaSchoolFlag( cStr, dwDay )",
    "KTRP_TsFmtBookingWeek( cBoType, cWeek )",
    "KTRP_TsFmtBookingType( cBoType )",
    "KTRP_TsFmtCasualFlag( cStr, dwDay )",
    "KTRP_TsFmtOn24HrFlag( cStr, dwDay )",
    "KTRP_TsFmtReal8Value( r8Value )",
    "KTRP_TsFmtFsType( cFsType )",
    "KTRP_TsFmtTime( cTimeStr, dwDay )",
};

}  // namespace

// Returns the table itself, not a copy; it has static storage, so the pointer stays valid for the
// life of the program.
const char* const* CatalogueTexts() { return kCatalogue; }

}  // namespace tovin

extern "C" {

ReportValue rpFunctionList(void) {
  tovin::EnsureInitialised();
  // The rows and kCatalogueSize travel together, so the count must always match the number of rows
  // in the table.
  return tovin::ArrayResult(tovin::CatalogueTexts(), tovin::kCatalogueSize);
}

// Does nothing beyond the guarded initialisation, so calling it again, or after any report
// function has already run, changes nothing further.
void Tovin7RP_ClassInit(void) { tovin::EnsureInitialised(); }

}  // extern "C"
