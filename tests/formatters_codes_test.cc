/*
 * Table-driven checks of the text formatting exports for names, addresses, codes, document
 * numbers, code tables and certification texts. Each CheckTextCases row gives an export, its
 * argument list and the exact text expected. The rows cover trimming, case changes, short or blank
 * input, missing arguments and arguments of an unexpected kind.
 */
#include "reportfn_host.h"

namespace tovin_test {
namespace {

TEST(CodesTest, NamesAndAddresses) {
  // The rows expect the surname upper-cased and each given-name word capitalised, joined by ", "
  // only when both parts are non-blank. Two blank parts give a single space. Address lines lose
  // trailing blanks and empty lines; the town is upper-cased but the state keeps its case, and the
  // town, state and postcode are joined by three spaces.
  CheckTextCases({
      {"KTRP_FmtName", {T("john"), T("smith")}, "SMITH, John"},
      {"KTRP_FmtName", {T(""), T("smith")}, "SMITH"},
      {"KTRP_FmtName", {T("mary ann"), T("")}, "Mary Ann"},
      {"KTRP_FmtName", {T("  "), T("  ")}, " "},
      {"KTRP_FmtName", {T("JOHN"), T(" brown ")}, "BROWN, John"},
      {"KTRP_FmtAddress",
       {T("12 Smith St\r\n"), T("springfield"), T("NSW"), T("2000")},
       "12 Smith St\r\nSPRINGFIELD   NSW   2000"},
      {"KTRP_FmtAddress", {T("\r\n\r\n"), T("town"), T("nsw"), T("")}, "TOWN   nsw"},
      {"KTRP_FmtAddress", {T("1 A St\r\nUnit 2  \r\n  "), T(""), T(""), T("")}, "1 A St\r\nUnit 2"},
      {"KTRP_FmtAddress", {T(""), T(""), T(""), T("")}, ""},
      {"KTRP_FmtAddress", {T(""), T(""), T(""), T("2000")}, "2000"},
  });
}

TEST(CodesTest, FamilyChildCarerAndSchemeCodes) {
  CheckTextCases({
      {"KTRP_FmtFamilyCode", {T(" 1234 ")}, "F1234"},
      {"KTRP_FmtFamilyCode", {}, "F"},
      {"KTRP_FmtCarerCode", {T("77 ")}, "C77"},
      {"KTRP_FmtChildCode", {T("1234"), T("123401")}, "F1234-01"},
      {"KTRP_FmtChildCode", {T("1234"), T("01")}, "F1234-??"},
      {"KTRP_FmtChildCode", {T("1234"), T("123")}, "F1234-??"},
      {"KTRP_FmtChildCode", {T("1234"), T("  01")}, "F1234-01"},
      {"KTRP_FmtFamilySchemeCode", {T("12345"), L(true)}, "F12345"},
      {"KTRP_FmtFamilySchemeCode", {T("123"), L(true)}, "F123??"},
      {"KTRP_FmtFamilySchemeCode", {T(""), L(false)}, "F?????"},
      {"KTRP_FmtFamilySchemeCode", {T("1 2"), L(true)}, "F1?2??"},
      {"KTRP_FmtFamilySchemeCode", {T("")}, ""},
      {"KTRP_FmtFamilySchemeCode", {T("1234567")}, "F1234567"},
      {"KTRP_FmtChildSchemeCode", {T("12345"), T("3"), L(true)}, "F12345-03"},
      {"KTRP_FmtChildSchemeCode", {T("12345"), T("12"), L(true)}, "F12345-12"},
      {"KTRP_FmtChildSchemeCode", {T("12345"), T(""), L(true)}, "F12345-??"},
      {"KTRP_FmtChildSchemeCode", {T(""), T("7"), L(true)}, "-07"},
      {"KTRP_FmtChildSchemeCode", {T(""), T(""), L(true)}, ""},
      {"KTRP_FmtChildSchemeCode", {T("12345"), T("A"), L(true)}, "F12345-00"},
      {"KTRP_FmtChildSchemeCode", {T("12345"), T("0412")}, "F12345-12"},
      {"KTRP_FmtChildSchemeCode", {T(""), T(""), L(false)}, "F\?\?\?\?\?-\?\?"},
  });
}

TEST(CodesTest, CrnAbnAndDocumentNumbers) {
  // CRNs are split 3-3-4 and ABNs 2-3-3-3, with letters kept as they are. Blank or missing input
  // gives twelve blanks. Timesheet and receipt numbers lose leading zeros and gain thousands
  // commas; all zeros gives empty text, but a lone "0" stays "0".
  CheckTextCases({
      {"KTRP_FmtCrn", {T("123456789A")}, "123-456-789A"},
      {"KTRP_FmtCrn", {T("   ")}, "            "},
      {"KTRP_FmtAbn", {T("12345678901")}, "12-345-678-901"},
      {"KTRP_FmtAbn", {T("AB345678901")}, "AB-345-678-901"},
      {"KTRP_FmtAbn", {}, "            "},
      {"KTRP_FmtTimesheetNo", {T("00012345")}, "12,345"},
      {"KTRP_FmtTimesheetNo", {T("00000000")}, ""},
      {"KTRP_FmtTimesheetNo", {T("0")}, "0"},
      {"KTRP_FmtTimesheetNo", {T("")}, ""},
      {"KTRP_FmtReceiptNo", {T("12345678")}, "12,345,678"},
      {"KTRP_FmtReceiptNo", {T("00000000")}, ""},
  });
}

TEST(CodesTest, CodeTables) {
  // Some codes are trimmed and read case-insensitively by first letter (" b " is Boy, "Ixx" is
  // Hourly). Others are exact ("e" and " P" are Unknown). A missing argument or one of another
  // kind gives the default text. For the preschool code, the number picks a character counted from
  // 1 ("NNONNNN" with 3 gives Offsite). An index outside the code or a non-text code gives " ".
  CheckTextCases({
      {"KTRP_FmtSex", {T(" b ")}, "Boy"},
      {"KTRP_FmtSex", {T("girl")}, "Girl"},
      {"KTRP_FmtSex", {T("")}, "Unknown"},
      {"KTRP_FmtSex", {I(1)}, "Unknown"},
      {"KTRP_FmtAccountItemType", {T("E")}, "Expense"},
      {"KTRP_FmtAccountItemType", {T("e")}, "Unknown"},
      {"KTRP_FmtDiaryEntryType", {T("D")}, "Archive"},
      {"KTRP_FmtDiaryEntryType", {}, "Unknown"},
      {"KTRP_DsupCalcMethod", {T("p")}, "Percent"},
      {"KTRP_DsupCalcMethod", {T("Ixx")}, "Hourly"},
      {"KTRP_DsupCalcMethod", {T(" P")}, "Unknown"},
      {"KTRP_DsupCalcMethod", {}, "Unknown"},
      {"KTRP_FmtDsupAbbr", {T("I")}, "ISS"},
      {"KTRP_FmtDsupAbbr", {T("IN")}, "ISS"},
      {"KTRP_FmtDsupAbbr", {T("NI")}, "Dsup"},
      {"KTRP_FmtDsupAbbr", {T("")}, "Dsup"},
      {"KTRP_TimesheetSubsidyStatus", {T(" y ")}, "Confirmed"},
      {"KTRP_TimesheetSubsidyStatus", {}, "Estimate"},
      {"KTRP_FmtTravelUnit", {T("kilometres")}, "Kms"},
      {"KTRP_FmtTravelUnit", {T("v")}, "$"},
      {"KTRP_FmtTravelUnit", {T("")}, "???"},
      {"KTRP_CcmsPreschoolNameFromCode", {T("NNONNNN"), I(3)}, "Offsite"},
      {"KTRP_CcmsPreschoolNameFromCode", {T("I"), F(1.0)}, "Inhouse"},
      {"KTRP_CcmsPreschoolNameFromCode", {T("I"), I(2)}, " "},
      {"KTRP_CcmsPreschoolNameFromCode", {T("I"), I(-1)}, " "},
      {"KTRP_CcmsPreschoolNameFromCode", {T("I")}, " "},
      {"KTRP_CcmsPreschoolNameFromCode", {I(5), I(1)}, " "},
  });
}

TEST(CodesTest, CertificationsAndReceiptReasons) {
  // Payment certification inserts the dollar text for "V", underscores for "M" and needs nothing
  // more for "I". Receipt certification is case-sensitive, so "v" gives " ". A trimmed, non-blank
  // receipt reason wins over the amount. Otherwise the amount's sign picks the message, with 0.004
  // treated as zero and plus or minus 0.01 not.
  CheckTextCases({
      {"KTRP_FmtPaymentCertification",
       {T("V"), T("paid"), T("12.50")},
       "I certify that I have paid $12.50"},
      {"KTRP_FmtPaymentCertification",
       {T("M"), T("received"), T("1")},
       "I certify that I have received $____________"},
      {"KTRP_FmtPaymentCertification",
       {T("I")},
       "I certify that all the above information is correct"},
      {"KTRP_FmtPaymentCertification", {}, " "},
      {"KTRP_FmtReceiptCertification", {T("V"), T("3.00")}, "I certify that I have received $3.00"},
      {"KTRP_FmtReceiptCertification",
       {T("I")},
       "I certify that all the above information is correct"},
      {"KTRP_FmtReceiptCertification", {T("v"), T("3.00")}, " "},
      {"KTRP_FmtReceiptReason", {T(""), F(0.004)}, ""},
      {"KTRP_FmtReceiptReason", {T(""), F(-0.01)}, "Prepayment used"},
      {"KTRP_FmtReceiptReason", {T(""), F(0.01)}, "Amount carried forward"},
      {"KTRP_FmtReceiptReason", {T("  Bank fee  "), I(-5)}, "Bank fee"},
  });
}

}  // namespace
}  // namespace tovin_test
