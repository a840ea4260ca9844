// Codes, names and addresses as reports print them: name lines, postal addresses, family,
// child, carer and scheme codes, CRN and ABN, document numbers and the one-letter code
// tables. Pure functions of their arguments; the report functions supply the defaults.
#pragma once

#include <string>

namespace tovin {

std::string KW_FmtName(const std::string& cFirstName, const std::string& cSurName);
std::string KW_FmtAddress(const std::string& cStreet, const std::string& cTown,
                          const std::string& cState, const std::string& cPcode);
std::string KW_FmtFamilyCode(const std::string& cFaCode);
std::string KW_FmtChildCode(const std::string& cFaCode, const std::string& cChCode);
std::string KW_FmtCarerCode(const std::string& cCaCode);
std::string KW_FmtFamilySchemeCode(const std::string& cFaSchemeCode, bool lNullIfEmpty);
std::string KW_FmtChildSchemeCode(const std::string& cFaSchemeCode,
                                  const std::string& cChSchemeCode, bool lNullIfEmpty);
std::string KW_FmtCrn(const std::string& cCrn);
std::string KW_FmtAbn(const std::string& cAbn);
std::string KW_FmtTimesheetNo(const std::string& cTimesheetNo);
std::string KW_FmtReceiptNo(const std::string& cReceiptNo);

std::string KW_FmtSex(const std::string& cSex);
std::string KW_FmtAccountItemType(const std::string& cItemType);
std::string KW_FmtDiaryEntryType(const std::string& cEntryType);
// The report function's own table (it has no worker); takes the argument as prepared.
std::string DsupCalcMethodText(const std::string& cDsupCalc);
std::string KW_FmtDsupAbbr(const std::string& cDsCalc);
std::string KW_TimesheetSubsidyStatus(const std::string& cSubsidyConfirmed);
std::string KW_FmtTravelUnit(const std::string& cTravelUnit);
std::string KW_CcmsPreschoolNameFromCode(const std::string& cCode);

std::string KW_FmtPaymentCertification(const std::string& cPayCertifyCode,
                                       const std::string& cPaidReceived,
                                       const std::string& cDollarValue);
std::string KW_FmtReceiptCertification(const std::string& cReceiptCertifyCode,
                                       const std::string& cDollarValue);
std::string KW_FmtReceiptReason(const std::string& cReason, double nAdjAmt);

}  // namespace tovin
