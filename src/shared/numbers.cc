// Rounding follows the system's steps literally (floored remainder, a 1E-10 tolerance below
// one half, multiplication by the negative power), because stored amounts were rounded that
// way and results must agree to the last bit: 1.005 gives 1.01, 0.49999999999 gives 1.
// The powers of ten come from a table of literals, never from pow: C libraries differ in
// how exactly pow hits them, and a power off by one unit in the last place turns a whole
// amount into one that rounds up (or 1.005 into 1.00).
// Values the steps cannot handle come back whole rather than as "not a number": infinities
// and NaN unchanged, values already whole at the scale unchanged, and a rounding unit beyond
// the double range gives 0.
#include "shared/numbers.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "shared/picture.h"

namespace tovin {

double FlooredRemainder(double dividend, double divisor) {
  if (divisor == 0) return dividend;
  double r = dividend - divisor * std::trunc(dividend / divisor);
  if (r * divisor < 0) r += divisor;
  return r;
}

namespace {

// Every power of ten a double can hold, as the compiler reads the literals: the nearest
// double to each, whatever the C library's pow makes of it. Rows of ten by token pasting
// ("1e-" "31" "9" reads 1e-319).
#define TOVIN_TENTHS(d)                                                                   \
  1e-##d##9, 1e-##d##8, 1e-##d##7, 1e-##d##6, 1e-##d##5, 1e-##d##4, 1e-##d##3, 1e-##d##2, \
      1e-##d##1, 1e-##d##0
#define TOVIN_TENS(d) \
  1e##d##0, 1e##d##1, 1e##d##2, 1e##d##3, 1e##d##4, 1e##d##5, 1e##d##6, 1e##d##7, 1e##d##8, 1e##d##9
constexpr int32_t kLowestPower = -323;  // 10^-324 is nearer to 0 than to any double
constexpr int32_t kHighestPower = 308;  // 10^309 is beyond the largest double
constexpr double kTenToThe[kHighestPower - kLowestPower + 1] = {1e-323,
                                                                1e-322,
                                                                1e-321,
                                                                1e-320,
                                                                TOVIN_TENTHS(31),
                                                                TOVIN_TENTHS(30),
                                                                TOVIN_TENTHS(29),
                                                                TOVIN_TENTHS(28),
                                                                TOVIN_TENTHS(27),
                                                                TOVIN_TENTHS(26),
                                                                TOVIN_TENTHS(25),
                                                                TOVIN_TENTHS(24),
                                                                TOVIN_TENTHS(23),
                                                                TOVIN_TENTHS(22),
                                                                TOVIN_TENTHS(21),
                                                                TOVIN_TENTHS(20),
                                                                TOVIN_TENTHS(19),
                                                                TOVIN_TENTHS(18),
                                                                TOVIN_TENTHS(17),
                                                                TOVIN_TENTHS(16),
                                                                TOVIN_TENTHS(15),
                                                                TOVIN_TENTHS(14),
                                                                TOVIN_TENTHS(13),
                                                                TOVIN_TENTHS(12),
                                                                TOVIN_TENTHS(11),
                                                                TOVIN_TENTHS(10),
                                                                TOVIN_TENTHS(9),
                                                                TOVIN_TENTHS(8),
                                                                TOVIN_TENTHS(7),
                                                                TOVIN_TENTHS(6),
                                                                TOVIN_TENTHS(5),
                                                                TOVIN_TENTHS(4),
                                                                TOVIN_TENTHS(3),
                                                                TOVIN_TENTHS(2),
                                                                TOVIN_TENTHS(1),
                                                                1e-9,
                                                                1e-8,
                                                                1e-7,
                                                                1e-6,
                                                                1e-5,
                                                                1e-4,
                                                                1e-3,
                                                                1e-2,
                                                                1e-1,
                                                                TOVIN_TENS(),
                                                                TOVIN_TENS(1),
                                                                TOVIN_TENS(2),
                                                                TOVIN_TENS(3),
                                                                TOVIN_TENS(4),
                                                                TOVIN_TENS(5),
                                                                TOVIN_TENS(6),
                                                                TOVIN_TENS(7),
                                                                TOVIN_TENS(8),
                                                                TOVIN_TENS(9),
                                                                TOVIN_TENS(10),
                                                                TOVIN_TENS(11),
                                                                TOVIN_TENS(12),
                                                                TOVIN_TENS(13),
                                                                TOVIN_TENS(14),
                                                                TOVIN_TENS(15),
                                                                TOVIN_TENS(16),
                                                                TOVIN_TENS(17),
                                                                TOVIN_TENS(18),
                                                                TOVIN_TENS(19),
                                                                TOVIN_TENS(20),
                                                                TOVIN_TENS(21),
                                                                TOVIN_TENS(22),
                                                                TOVIN_TENS(23),
                                                                TOVIN_TENS(24),
                                                                TOVIN_TENS(25),
                                                                TOVIN_TENS(26),
                                                                TOVIN_TENS(27),
                                                                TOVIN_TENS(28),
                                                                TOVIN_TENS(29),
                                                                1e300,
                                                                1e301,
                                                                1e302,
                                                                1e303,
                                                                1e304,
                                                                1e305,
                                                                1e306,
                                                                1e307,
                                                                1e308};
#undef TOVIN_TENTHS
#undef TOVIN_TENS
static_assert(kTenToThe[0 - kLowestPower] == 1 && kTenToThe[22 - kLowestPower] == 1e22 &&
                  kTenToThe[-22 - kLowestPower] == 1e-22 && kTenToThe[-323 - kLowestPower] > 0,
              "the table runs from 10^-323 to 10^308 in steps of one power");

// The rounding from the scaled magnitude on: number is the magnitude, scaled it times the
// factor, back the negative power that undoes the factor.
inline double RoundScaled(double number, double scaled, double back, bool negative) {
  // Beyond 2^52 a double has no fraction left at this scale; the multiplication back could
  // only move it by a unit in the last place.
  if (!std::isfinite(scaled) || scaled >= 4503599627370496.0) return negative ? -number : number;
  // The floored remainder by 1, for a scaled value that is never negative here.
  double frac = scaled - std::trunc(scaled);
  double whole = scaled - frac;
  double d = frac - 0.5;
  if (d > 0) {
    whole += 1;
  } else if (std::fabs(d) < 1E-10) {
    whole += 1;
  }
  double result = whole * back;
  return negative ? -result : result;
}

inline double Round(double number, int32_t places) {
  if (!std::isfinite(number)) return number;
  bool negative = number < 0;
  if (negative) number = -number;
  // -INT32_MIN has no int32_t; its power is beyond the table all the same.
  const double factor = TenToThe(places);
  const double back = TenToThe(places == INT32_MIN ? INT32_MAX : -places);
  if (factor == 0 || !std::isfinite(back)) return 0;  // a unit beyond every double
  return RoundScaled(number, number * factor, back, negative);
}

}  // namespace

double TenToThe(int32_t power) {
  if (power > kHighestPower) return std::numeric_limits<double>::infinity();
  if (power < kLowestPower) return 0;
  return kTenToThe[power - kLowestPower];
}

double KW_RoundFloat(double fNumber, int32_t liPlaces) { return Round(fNumber, liPlaces); }
double KW_RoundReal8(double fNumber, int32_t liPlaces) { return Round(fNumber, liPlaces); }

bool KW_Real8ZeroValue(double r8Value) { return KW_RoundReal8(r8Value, 2) == 0; }

double ReadNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Sign, digits, one point, digits: the longest prefix of that shape.
  size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::string number = text.substr(start, i - start);
  return std::strtod(number.c_str(), nullptr);
}

Date KW_StoD(const std::string& cDate) {
  auto part = [&](size_t pos, size_t n) {
    return pos < cDate.size() ? cDate.substr(pos, n) : std::string();
  };
  // Each part is written back as a whole number with leading zeros. A part that is negative,
  // fractional or too long cannot make a date.
  std::string texts[3];
  const double values[3] = {ReadNumber(part(0, 4)), ReadNumber(part(4, 2)), ReadNumber(part(6, 2))};
  const int widths[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k) {
    double v = values[k];
    if (v < 0 || v != std::floor(v) || v >= 1E4) return Date();
    texts[k] = std::to_string(static_cast<int>(v));
    if (texts[k].size() < static_cast<size_t>(widths[k])) {
      texts[k].insert(0, widths[k] - texts[k].size(), '0');
    }
  }
  return TextToDate(texts[2] + "/" + texts[1] + "/" + texts[0], CurrentFormat());
}

std::string KW_ShortDayStr(uint32_t nDay) {
  static const char* const kNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return nDay >= 1 && nDay <= 7 ? kNames[nDay - 1] : "???";
}

std::string KW_FileSize2Str(double fBytes) {
  double whole = KW_RoundReal8(fBytes, 0);
  std::string text;
  if (whole < 1024) {
    text = TrimLeft(PictureNumber(fBytes, "999,999,999")) + " bytes";
  } else if (whole < 1048576) {
    text = TrimLeft(PictureNumber(fBytes / 1024, "999,999,999.99")) + " Kb";
  } else {
    text = TrimLeft(PictureNumber(fBytes / 1048576, "999,999,999.99")) + " Mb";
  }
  return text;
}

std::string KW_FmtVersionNumberAsString(double r8Version) {
  return TrimLeft(PictureNumber(r8Version, "999.99"));
}

std::string TrimRight(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string TrimLeft(const std::string& text) {
  size_t begin = text.find_first_not_of(' ');
  return begin == std::string::npos ? std::string() : text.substr(begin);
}

std::string Trim(const std::string& text) { return TrimLeft(TrimRight(text)); }

bool IsEmptyText(const std::string& text) { return IsEmptyText(text.data(), text.size()); }

bool IsEmptyText(const char* text, size_t n) {
  // A loop rather than find_first_not_of: the conversions ask this of short fields in
  // every record, and the library call costs more than the look.
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace tovin
