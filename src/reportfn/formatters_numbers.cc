/*
 * Prints amounts, counts, hours and the two rounding settings. Each rounding setting has one
 * static list of label and value pairs. RndFeeChoices and RndHrsChoices hand that list out for
 * picking, and KW_FmtFeeRounding and KW_FmtHourRounding search the same list to turn a stored
 * value back into its label. The number formatters pass values through PictureNumber pictures and
 * trim the leading padding.
 */
#include "reportfn/formatters_numbers.h"

#include <cmath>
#include <cstdio>

#include "shared/numbers.h"
#include "shared/picture.h"

namespace tovin {
namespace {

// Fee steps in dollars; a stored value is matched against them after both are rounded to cents.
const FeeChoice kFeeChoices[] = {{"No Rounding", 0.01}, {"5 Cents", 0.05},  {"10 Cents", 0.10},
                                 {"20 Cents", 0.20},    {"25 Cents", 0.25}, {"50 Cents", 0.50},
                                 {"Dollar", 1.00}};
const HourChoice kHourChoices[] = {{"Full Hour", "F"}, {"Half Hour", "H"}, {"Quarter Hour", "Q"}};

std::string Trimmed(double value, const char* picture) {
  return TrimLeft(PictureNumber(value, picture));
}

}  // namespace

// With lRestricted only the first pair is counted, so the order of kFeeChoices decides what the
// restricted list offers.
const FeeChoice* RndFeeChoices(bool lRestricted, int* count) {
  *count = lRestricted ? 1 : static_cast<int>(sizeof kFeeChoices / sizeof kFeeChoices[0]);
  return kFeeChoices;  // "No Rounding" leads the full list
}

const HourChoice* RndHrsChoices(bool lRestricted, int* count) {
  if (lRestricted) {
    *count = 1;
    return &kHourChoices[2];  // "Quarter Hour" only
  }
  *count = static_cast<int>(sizeof kHourChoices / sizeof kHourChoices[0]);
  return kHourChoices;
}

std::string KW_FmtFeeRounding(double r8Rnd) {
  double wanted = KW_RoundReal8(r8Rnd, 2);
  for (const FeeChoice& choice : kFeeChoices) {
    // Both sides go through the same rounding, so a stored 0.1 still equals the 0.10 step. An
    // unlisted value such as 0.15 prints 'Unknown'.
    if (wanted == KW_RoundReal8(choice.value, 2)) return choice.label;
  }
  return "Unknown";
}

std::string KW_FmtHourRounding(const std::string& cRnd) {
  std::string c = Upper(Trim(cRnd));
  // A blank code becomes a space, which no row holds, so it prints 'Unknown'. Otherwise only the
  // first character, upper-cased, is compared: ' half' gives 'Half Hour'.
  if (c.empty()) c = " ";
  c = c.substr(0, 1);
  for (const HourChoice& choice : kHourChoices) {
    if (c == choice.code) return choice.label;
  }
  return "Unknown";
}

std::string KW_FmtIntegerAsString(int32_t liValue, bool lGrouping, bool lBlankZero) {
  const char* picture = lGrouping ? "999,999,999" : "999999,999";
  std::string text = Trimmed(liValue, picture);
  // Compares with zero printed through the same picture, so a zero value shows '.....'.
  if (lBlankZero && text == Trimmed(0, picture)) return ".....";
  return text;
}

std::string KW_FmtReal8AsDecimalString(double r8Value, bool lGrouping, bool lBlankZero) {
  // Zero is judged after rounding to cents, so 0.004 counts as zero and prints '0.00' or '.....'.
  if (KW_RoundReal8(r8Value, 2) == 0.0) return lBlankZero ? "....." : "0.00";
  return Trimmed(r8Value, lGrouping ? "999,999,999.99" : "999999,999.99");
}

std::string KW_FmtReal8AsStrToOneDecimal(double r8Value, bool lBlankZero) {
  // Here zero is judged at one place, so 0.04 counts as zero; the zero text still has two
  // decimals.
  if (KW_RoundReal8(r8Value, 1) == 0.0) return lBlankZero ? "....." : "0.00";
  return Trimmed(r8Value, "999,999,999.9");
}

std::string KW_Real8CreditString(double r8Value) {
  // 'CR' marks an amount that is negative to the cent; -0.004 rounds to zero and prints a space.
  return KW_RoundReal8(r8Value, 2) < 0.0 ? "CR" : " ";
}

std::string KW_FmtCcbPercentage(const std::string& cCcbCalcOvrMethod, double r8AnSubPer) {
  if (cCcbCalcOvrMethod == "G") return "GCCB";
  if (cCcbCalcOvrMethod == "S") return "SCCB";
  if (cCcbCalcOvrMethod == "V") return "Fixed";
  return Trimmed(r8AnSubPer, "999,999.99%");
}

std::string KW_HrsMin(double r8DecimalHrsMin) {
  if (std::isnan(r8DecimalHrsMin)) r8DecimalHrsMin = 0.0;
  // The sign is kept apart and only the magnitude is split, so -1.5 prints '-1:30'.
  std::string sign = r8DecimalHrsMin < 0 ? "-" : "";
  double a = std::fabs(r8DecimalHrsMin);
  double hours = std::trunc(a);
  // The fraction of a decimal value such as 2.3 lies just below its true value; without
  // the tolerance of the rounding rule its minutes would come out one short (2:17).
  double minutes = std::floor(FlooredRemainder(a, 1.0) * 60.0 + 1e-7);
  // Minutes that reach 60 carry into the hour: 1.999999999 prints '2:00', not '1:60'.
  if (minutes >= 60.0) {
    minutes = 0.0;
    hours += 1.0;
  }
  if (!std::isfinite(minutes)) minutes = 0.0;
  char mm[8];
  std::snprintf(mm, sizeof mm, "%02d", static_cast<int>(minutes));
  return sign + Trimmed(hours, "9,999") + ":" + mm;
}

}  // namespace tovin
