// Amounts, counts, hours and the scheme's two rounding settings as reports print them, with
// the choice lists the settings are picked from, so stored values and labels always agree.
#pragma once

#include <cstdint>
#include <string>

namespace tovin {

struct FeeChoice {
  const char* label;
  double value;
};
struct HourChoice {
  const char* label;
  const char* code;
};

// The lists themselves: all pairs, or only the restricted one. Static, never freed.
const FeeChoice* RndFeeChoices(bool lRestricted, int* count);
const HourChoice* RndHrsChoices(bool lRestricted, int* count);

std::string KW_FmtFeeRounding(double r8Rnd);
std::string KW_FmtHourRounding(const std::string& cRnd);
std::string KW_FmtIntegerAsString(int32_t liValue, bool lGrouping, bool lBlankZero);
std::string KW_FmtReal8AsDecimalString(double r8Value, bool lGrouping, bool lBlankZero);
std::string KW_FmtReal8AsStrToOneDecimal(double r8Value, bool lBlankZero);
std::string KW_Real8CreditString(double r8Value);
std::string KW_FmtCcbPercentage(const std::string& cCcbCalcOvrMethod, double r8AnSubPer);
std::string KW_HrsMin(double r8DecimalHrsMin);

}  // namespace tovin
