// Number pictures: "9" is a digit position, "," a thousands separator that shows only with a
// digit to its left, the first "." the decimal point; anything else (also a later ".") is
// copied. The "-" of a negative value stands directly before its first digit, in a digit
// position or in a separator position left blank; where there is no such position the value
// does not fit. A value that does not fit (or is not a finite number) turns every digit
// position and every thousands separator into "*" while the decimal point and the literal
// characters stay, so a column of amounts keeps its decimal points aligned.
//
// Date pictures: "@D" (or any other "@" function) gives the date in the current format; a
// picture without "@" is taken as a date format template of its own.
// Text pictures: "@R " and a template; a picture without "@R" is a template as it stands.
#include "shared/picture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "shared/numbers.h"

namespace tovin {

namespace {

std::string Overflow(const std::string& picture, size_t point, const FormatSettings& s) {
  std::string out = picture;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '9' || out[i] == ',') {
      out[i] = '*';
    } else if (i == point) {
      out[i] = s.decimal_separator;
    }
  }
  return out;
}

// The digits of a rounded magnitude, which lies within a few units in the last place of a
// whole count of its last decimal's units. Below 2^50 units the nearest whole number is that
// count, made without the C library (whose printf digits differ between platforms); beyond,
// printf prints the double's own digits.
void Digits(double magnitude, int decimals, std::string& int_digits, std::string& frac_digits) {
  const double units = magnitude * TenToThe(decimals);
  std::string digits;
  if (units < 1125899906842624.0) {
    digits = std::to_string(static_cast<uint64_t>(std::nearbyint(units)));
    const size_t at_least = static_cast<size_t>(decimals) + 1;  // "0.05", not ".05"
    if (digits.size() < at_least) digits.insert(0, at_least - digits.size(), '0');
    int_digits = digits.substr(0, digits.size() - decimals);
    frac_digits = digits.substr(digits.size() - decimals);
    return;
  }
  int n = std::snprintf(nullptr, 0, "%.*f", decimals, magnitude);
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), "%.*f", decimals, magnitude);
  digits.assign(buf.data(), static_cast<size_t>(n));
  int_digits = digits.substr(0, digits.find('.'));
  frac_digits = decimals > 0 ? digits.substr(digits.find('.') + 1) : std::string();
}

}  // namespace

std::string PictureNumber(double value, const std::string& picture,
                          const FormatSettings& settings) {
  const size_t point = picture.find('.');
  const size_t int_end = point == std::string::npos ? picture.size() : point;
  int decimals = 0;
  int int_positions = 0;
  for (size_t i = 0; i < picture.size(); ++i) {
    if (picture[i] != '9') continue;
    if (i < int_end) {
      ++int_positions;
    } else {
      ++decimals;
    }
  }
  if (!std::isfinite(value)) return Overflow(picture, point, settings);

  double rounded = KW_RoundReal8(value, decimals);
  if (!std::isfinite(rounded)) return Overflow(picture, point, settings);
  const bool negative = rounded < 0;

  std::string int_digits;
  std::string frac_digits;
  Digits(std::fabs(rounded), decimals, int_digits, frac_digits);
  if (int_digits == "0" && int_positions == 0) int_digits.clear();
  if (static_cast<int>(int_digits.size()) > int_positions) {
    return Overflow(picture, point, settings);
  }

  std::string out = picture;
  // Integer digits from the right; leftmost marks the first digit placed.
  size_t leftmost = std::string::npos;
  size_t next = int_digits.size();
  for (size_t i = int_end; i-- > 0;) {
    if (picture[i] != '9') continue;
    if (next > 0) {
      out[i] = int_digits[--next];
      leftmost = i;
    } else {
      out[i] = ' ';
    }
  }
  if (negative) {
    // Directly before the first digit; with no integer digit, before the decimal point.
    size_t first = leftmost != std::string::npos ? leftmost : int_end;
    if (first == 0 || (picture[first - 1] != '9' && picture[first - 1] != ',')) {
      return Overflow(picture, point, settings);
    }
    out[first - 1] = '-';
  }
  size_t frac_next = 0;
  bool digit_seen = false;
  for (size_t i = 0; i < out.size(); ++i) {
    char c = picture[i];
    if (i < int_end) {
      if (c == '9' && out[i] != ' ' && out[i] != '-') digit_seen = true;
      if (c == ',' && out[i] != '-') out[i] = digit_seen ? settings.thousands_separator : ' ';
    } else if (i == point) {
      out[i] = settings.decimal_separator;
    } else if (c == '9') {
      out[i] = frac_next < frac_digits.size() ? frac_digits[frac_next++] : '0';
      digit_seen = true;
    } else if (c == ',') {
      out[i] = digit_seen ? settings.thousands_separator : ' ';
    }
  }
  return out;
}

std::string PictureDate(Date date, const std::string& picture, const FormatSettings& settings) {
  std::string trimmed = Trim(picture);
  if (trimmed.empty() || trimmed[0] == '@') return DateToText(date, settings);
  FormatSettings own = settings;
  own.date_format = trimmed;
  return DateToText(date, own);
}

std::string PictureText(const std::string& text, const std::string& picture) {
  std::string templ = picture;
  if (templ.size() >= 2 && templ[0] == '@' && (templ[1] == 'R' || templ[1] == 'r')) {
    templ = templ.substr(templ.size() >= 3 && templ[2] == ' ' ? 3 : 2);
  }
  std::string out;
  out.reserve(templ.size());
  size_t next = 0;
  for (char c : templ) {
    if (c == '9' || c == 'X' || c == 'a') {
      out += next < text.size() ? text[next++] : ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tovin
