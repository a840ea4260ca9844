// Rounding follows the system's steps literally (floored remainder, a 1E-10 tolerance below
// one half, multiplication by the negative power), because stored amounts were rounded that
// way and results must agree to the last bit: 1.005 gives 1.01, 0.49999999999 gives 1.
// Values the steps cannot handle come back whole rather than as "not a number": infinities
// and NaN unchanged, values already whole at the scale unchanged, and a rounding unit beyond
// the double range gives 0.
#include "shared/numbers.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "shared/picture.h"

namespace tovin {

double FlooredRemainder(double dividend, double divisor) {
  if (divisor == 0) return dividend;
  double r = dividend - divisor * std::trunc(dividend / divisor);
  if (r * divisor < 0) r += divisor;
  return r;
}

namespace {

// The powers of ten the rounding scales by, worked out by pow once: the same bits, without a
// pow call for each of the millions of amounts a conversion rounds.
constexpr int32_t kPowerSpan = 32;
struct PowersOfTen {
  double of[2 * kPowerSpan + 1];
  PowersOfTen() {
    for (int32_t p = -kPowerSpan; p <= kPowerSpan; ++p) of[p + kPowerSpan] = std::pow(10.0, p);
  }
};

const PowersOfTen& Powers() {
  static const PowersOfTen powers;
  return powers;
}

inline double PowerOfTen(int32_t places) {
  if (places < -kPowerSpan || places > kPowerSpan) return std::pow(10.0, places);
  return Powers().of[places + kPowerSpan];
}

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

// The steps for a rounding unit beyond the table (kept apart so that the common path needs
// no room for the pow calls).
__attribute__((noinline)) double RoundFar(double number, int32_t places) {
  if (!std::isfinite(number)) return number;
  bool negative = number < 0;
  if (negative) number = -number;
  double factor = PowerOfTen(places);
  double scaled = number * factor;
  double back = places == INT32_MIN ? std::pow(10.0, -static_cast<double>(places))
                                    : PowerOfTen(-places);
  if (factor == 0 || !std::isfinite(back)) return 0;  // a unit beyond every double
  return RoundScaled(number, scaled, back, negative);
}

// The same steps for the places a conversion uses, with both powers from the table (every
// power in it is finite and non-zero).
inline double Round(double number, int32_t places) {
  if (places < -kPowerSpan || places > kPowerSpan) return RoundFar(number, places);
  if (!std::isfinite(number)) return number;
  const PowersOfTen& powers = Powers();
  bool negative = number < 0;
  if (negative) number = -number;
  const double scaled = number * powers.of[places + kPowerSpan];
  return RoundScaled(number, scaled, powers.of[kPowerSpan - places], negative);
}

}  // namespace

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
