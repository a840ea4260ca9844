/*
 * Turns stored codes, names, addresses and document numbers into the text that reports print. Each
 * function builds its result from its string arguments alone, using the shared trimming, case and
 * picture helpers. The one-letter code tables go through Lookup: a few after OneLetter tidies
 * sloppy input, the rest matching the raw argument exactly. The scheme-code formatters build on
 * one another: the child form starts from the family form. The plain child code reuses the family
 * code's 'F' prefix in the same way.
 */
#include "reportfn/formatters_codes.h"

#include <cmath>
#include <cstdio>

#include "reportfn/code_table.h"
#include "shared/numbers.h"
#include "shared/picture.h"

namespace tovin {
namespace {

// Trimmed, capitals, "?" when empty, the first character when longer: how the one-letter
// tables that tolerate sloppy input prepare their code.
std::string OneLetter(const std::string& text, const char* if_empty) {
  std::string c = Upper(Trim(text));
  if (c.empty()) return if_empty;
  return c.substr(0, 1);
}

// Lower-cases everything, then capitalises each ASCII letter at the start or after a space, so
// 'mary-ANNE jo' becomes 'Mary-anne Jo'; only a space starts a new word.
std::string ProperCase(const std::string& text) {
  std::string out = Lower(text);
  bool word_start = true;
  for (char& ch : out) {
    if (word_start && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    word_start = (ch == ' ');
  }
  return out;
}

// Shared by timesheet and receipt numbers. Empty text or '00000000' prints blank; anything else is
// read as a number and grouped by thousands, so '00012345' prints as '12,345' once the leading
// padding is trimmed.
std::string DocumentNumber(const std::string& number) {
  if (IsEmptyText(number) || number == "00000000") return "";
  return TrimLeft(PictureNumber(ReadNumber(number), "99,999,999"));
}

}  // namespace

std::string KW_FmtName(const std::string& cFirstName, const std::string& cSurName) {
  // Both parts blank gives a single space, not empty text. Otherwise the surname comes first in
  // capitals, with the comma only when both parts are present: ('ann', 'lee') gives 'LEE, Ann' and
  // ('ann', '') gives 'Ann'.
  if (IsEmptyText(cFirstName + cSurName)) return " ";
  std::string out = Upper(Trim(cSurName));
  if (!IsEmptyText(cFirstName) && !IsEmptyText(cSurName)) out += ", ";
  return out + ProperCase(Trim(cFirstName));
}

std::string KW_FmtAddress(const std::string& cStreet, const std::string& cTown,
                          const std::string& cState, const std::string& cPcode) {
  std::string line1 = Trim(cStreet);
  // Strips every trailing CRLF from the street, trimming any spaces each removal uncovers, so a
  // street ending in blank lines leaves no empty line before the town.
  while (line1.size() >= 2 && line1.compare(line1.size() - 2, 2, "\r\n") == 0) {
    line1 = TrimRight(line1.substr(0, line1.size() - 2));
  }
  std::string line2;
  if (!IsEmptyText(cTown)) line2 = Upper(Trim(cTown));
  // State and postcode are each added only when not blank, three spaces after what precedes them:
  // ('Hobart', 'TAS', '7000') gives 'HOBART   TAS   7000'.
  for (const std::string* part : {&cState, &cPcode}) {
    if (IsEmptyText(*part)) continue;
    if (!line2.empty()) line2 += "   ";
    line2 += Trim(*part);
  }
  std::string out = line1;
  if (!line2.empty()) {
    // The CRLF appears only when both lines have text, so a missing street gives just the second
    // line.
    if (!line1.empty()) out += "\r\n";
    out += line2;
  }
  return out;
}

std::string KW_FmtFamilyCode(const std::string& cFaCode) { return "F" + Trim(cFaCode); }

std::string KW_FmtChildCode(const std::string& cFaCode, const std::string& cChCode) {
  std::string suffix = cChCode.size() < 4 ? "??" : cChCode.substr(cChCode.size() - 2);
  return KW_FmtFamilyCode(cFaCode) + "-" + suffix;
}

std::string KW_FmtCarerCode(const std::string& cCaCode) { return "C" + Trim(cCaCode); }

std::string KW_FmtFamilySchemeCode(const std::string& cFaSchemeCode, bool lNullIfEmpty) {
  if (IsEmptyText(cFaSchemeCode) && lNullIfEmpty) return "";
  std::string code = cFaSchemeCode;
  if (code.size() < 5) code.resize(5, ' ');
  std::string out = "F" + code;
  for (char& ch : out) {
    if (ch == ' ') ch = '?';
  }
  return out;
}

std::string KW_FmtChildSchemeCode(const std::string& cFaSchemeCode,
                                  const std::string& cChSchemeCode, bool lNullIfEmpty) {
  std::string family = KW_FmtFamilySchemeCode(cFaSchemeCode, lNullIfEmpty);
  if (IsEmptyText(cChSchemeCode) && lNullIfEmpty && family.empty()) return "";
  std::string ch = Trim(cChSchemeCode);
  // The trimmed child part is cut to its last two characters, or padded with spaces to two when
  // shorter.
  if (ch.size() < 2) {
    ch.resize(2, ' ');
  } else {
    ch = ch.substr(ch.size() - 2);
  }
  if (IsEmptyText(ch)) {
    ch = "??";
  } else if (Trim(ch).size() < 2) {
    // One character: its value, which ReadNumber keeps between 0 and 9.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(ReadNumber(ch)) % 100);
    ch = digits;
  }
  return family + "-" + ch;
}

std::string KW_FmtCrn(const std::string& cCrn) {
  // A blank CRN prints as twelve spaces, the width of its picture '999-999-999X'.
  if (IsEmptyText(cCrn)) return std::string(12, ' ');
  return PictureText(cCrn, "@R 999-999-999X");
}

std::string KW_FmtAbn(const std::string& cAbn) {
  if (IsEmptyText(cAbn)) return std::string(12, ' ');
  return PictureText(cAbn, "@R 99-999-999-999");
}

std::string KW_FmtTimesheetNo(const std::string& cTimesheetNo) {
  return DocumentNumber(cTimesheetNo);
}

std::string KW_FmtReceiptNo(const std::string& cReceiptNo) { return DocumentNumber(cReceiptNo); }

std::string KW_FmtSex(const std::string& cSex) {
  static const CodeText table[] = {{"B", "Boy"}, {"G", "Girl"}};
  // Sloppy input is tolerated: ' girl' reads as 'G' and gives 'Girl'. Blank becomes '?', which no
  // row holds, so it prints 'Unknown'.
  return Lookup(OneLetter(cSex, "?"), table, "Unknown");
}

std::string KW_FmtAccountItemType(const std::string& cItemType) {
  static const CodeText table[] = {{"A", "Asset"}, {"E", "Expense"}, {"I", "Income"}};
  // Matched exactly, with no trimming or case change, so 'a' or 'A ' prints 'Unknown'.
  return Lookup(cItemType, table, "Unknown");
}

std::string KW_FmtDiaryEntryType(const std::string& cEntryType) {
  static const CodeText table[] = {
      {"A", "Address Book"}, {"B", "Birthday"}, {"R", "Reminder"}, {"N", "Note"}, {"D", "Archive"}};
  return Lookup(cEntryType, table, "Unknown");
}

std::string DsupCalcMethodText(const std::string& cDsupCalc) {
  static const CodeText table[] = {
      {"P", "Percent"}, {"H", "Hourly"}, {"F", "Fixed"}, {"N", "None"}, {"I", "Hourly"}};
  // Upper-cased but not trimmed, and blank becomes 'U', which no row holds. Only the first
  // character is looked up, so 'hx' reads as 'H' and gives 'Hourly'; ' P' gives 'Unknown'.
  std::string c = Upper(cDsupCalc);
  if (IsEmptyText(c)) c = "U";
  return Lookup(c.substr(0, 1), table, "Unknown");
}

std::string KW_FmtDsupAbbr(const std::string& cDsCalc) {
  // find looks for the whole argument inside 'IN', so 'I', 'N' and 'IN' give 'ISS', while 'i',
  // 'NI' or ' I' give 'Dsup'. The blank test keeps out the empty string, which find would match at
  // position 0.
  if (!IsEmptyText(cDsCalc) && std::string("IN").find(cDsCalc) != std::string::npos) {
    return "ISS";
  }
  return "Dsup";
}

std::string KW_TimesheetSubsidyStatus(const std::string& cSubsidyConfirmed) {
  return Upper(Trim(cSubsidyConfirmed)) == "Y" ? "Confirmed" : "Estimate";
}

std::string KW_FmtTravelUnit(const std::string& cTravelUnit) {
  static const CodeText table[] = {{"K", "Kms"}, {"T", "Trips"}, {"V", "$"}};
  return Lookup(OneLetter(cTravelUnit, "?"), table, "???");
}

std::string KW_CcmsPreschoolNameFromCode(const std::string& cCode) {
  static const CodeText table[] = {{"I", "Inhouse"}, {"O", "Offsite"}};
  // Exact match; an unknown or empty code prints a single space.
  return Lookup(cCode, table, " ");
}

std::string KW_FmtPaymentCertification(const std::string& cPayCertifyCode,
                                       const std::string& cPaidReceived,
                                       const std::string& cDollarValue) {
  // Codes are compared exactly. 'V' quotes the dollar value as given, unformatted; 'M' leaves a
  // line to fill in; 'I' prints the general statement. Any other code prints a single space.
  if (cPayCertifyCode == "V") {
    return "I certify that I have" + std::string(" ") + cPaidReceived + " " + "$" + cDollarValue;
  }
  if (cPayCertifyCode == "M") {
    return "I certify that I have" + std::string(" ") + cPaidReceived + " " + "$" + "____________";
  }
  if (cPayCertifyCode == "I") return "I certify that all the above information is correct";
  return " ";
}

std::string KW_FmtReceiptCertification(const std::string& cReceiptCertifyCode,
                                       const std::string& cDollarValue) {
  if (cReceiptCertifyCode == "V") {
    return "I certify that I have received" + std::string(" ") + "$" + cDollarValue;
  }
  if (cReceiptCertifyCode == "I") return "I certify that all the above information is correct";
  return " ";
}

std::string KW_FmtReceiptReason(const std::string& cReason, double nAdjAmt) {
  // A reason, when given, wins after trimming. Otherwise a zero amount prints nothing, and the
  // sign of the amount rounded to two places chooses between the two texts.
  if (!IsEmptyText(cReason)) return Trim(cReason);
  if (KW_Real8ZeroValue(nAdjAmt)) return "";
  return KW_RoundReal8(nAdjAmt, 2) < 0.0 ? "Prepayment used" : "Amount carried forward";
}

}  // namespace tovin
