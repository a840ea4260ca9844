// Dates are held as Julian day numbers over the proleptic Gregorian calendar, limited to the
// years 1 to 9999 so that every date prints in a four-digit year. Text conversion follows the
// date format template: DD, MM, YYYY or YY, and any other character as a separator.
//
// Reading a date is lenient the way users type dates: the digit groups of the text are taken
// in the order of the template's fields ("5/7/2013" and "05.07.13" both read under
// "DD/MM/YYYY"); a format without separators ("YYYYMMDD") is read by position. Letters, a
// missing field or an extra group make the text no date. A year of one or two digits follows
// the epoch: the first year at or after the epoch with those last two digits.
#include "shared/date.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace tovin {

FormatSettings& CurrentFormat() {
  static FormatSettings settings;
  return settings;
}

namespace {

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Fliegel and Van Flandern, valid for every Gregorian date from year 1 on.
int32_t ToJdn(int year, int month, int day) {
  int64_t a = (14 - month) / 12;
  int64_t y = int64_t{year} + 4800 - a;
  int64_t m = month + 12 * a - 3;
  return static_cast<int32_t>(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 -
                              32045);
}

void FromJdn(int32_t jdn, int& year, int& month, int& day) {
  int64_t a = int64_t{jdn} + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t d = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * d / 4;
  int64_t m = (5 * e + 2) / 153;
  day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<int>(m + 3 - 12 * (m / 10));
  year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

const int32_t kMinJdn = ToJdn(kMinYear, 1, 1);
const int32_t kMaxJdn = ToJdn(kMaxYear, 12, 31);

enum class Field { kDay, kMonth, kYear, kShortYear };

struct Token {
  bool is_field;
  Field field;
  char literal;
  int width;
};

// "DD/MM/YYYY" -> DD, '/', MM, '/', YYYY. Letters of the template outside a field are kept
// as literals. Without century a YYYY field prints two digits.
std::vector<Token> Parse(const std::string& format, bool century) {
  std::vector<Token> tokens;
  size_t i = 0;
  auto at = [&](const char* word) {
    return format.compare(i, std::char_traits<char>::length(word), word) == 0;
  };
  while (i < format.size()) {
    if (at("YYYY") || at("yyyy")) {
      tokens.push_back({true, century ? Field::kYear : Field::kShortYear, 0, century ? 4 : 2});
      i += 4;
    } else if (at("YY") || at("yy")) {
      tokens.push_back({true, Field::kShortYear, 0, 2});
      i += 2;
    } else if (at("DD") || at("dd")) {
      tokens.push_back({true, Field::kDay, 0, 2});
      i += 2;
    } else if (at("MM") || at("mm")) {
      tokens.push_back({true, Field::kMonth, 0, 2});
      i += 2;
    } else {
      tokens.push_back({false, Field::kDay, format[i], 1});
      ++i;
    }
  }
  return tokens;
}

void PutNumber(std::string& out, int value, int width) {
  std::string digits(width, '0');
  for (int k = width - 1; k >= 0; --k) {
    digits[k] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out += digits;
}

int ExpandShortYear(int two_digits, int epoch) {
  int year = epoch / 100 * 100 + two_digits;
  if (year < epoch) year += 100;
  return year;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

Date Date::FromYmd(int year, int month, int day) {
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return Date();
  }
  Date date;
  date.jdn_ = ToJdn(year, month, day);
  return date;
}

Date Date::FromDayNumber(int32_t day_number) {
  Date date;
  if (day_number >= kMinJdn && day_number <= kMaxJdn) date.jdn_ = day_number;
  return date;
}

int Date::year() const {
  if (empty()) return 0;
  int y, m, d;
  FromJdn(jdn_, y, m, d);
  return y;
}

int Date::month() const {
  if (empty()) return 0;
  int y, m, d;
  FromJdn(jdn_, y, m, d);
  return m;
}

int Date::day() const {
  if (empty()) return 0;
  int y, m, d;
  FromJdn(jdn_, y, m, d);
  return d;
}

int Date::DayOfWeek() const {
  if (empty()) return 0;
  // Day number 0 was a Monday.
  return static_cast<int>((int64_t{jdn_} + 1) % 7) + 1;
}

Date Date::AddDays(int32_t days) const {
  if (empty()) return Date();
  int64_t target = int64_t{jdn_} + days;
  if (target < kMinJdn || target > kMaxJdn) return Date();
  return FromDayNumber(static_cast<int32_t>(target));
}

std::string DateToText(Date date, const FormatSettings& settings) {
  std::string out;
  int y = 0, m = 0, d = 0;
  if (!date.empty()) FromJdn(date.day_number(), y, m, d);
  for (const Token& t : Parse(settings.date_format, settings.century)) {
    if (!t.is_field) {
      out += t.literal;
    } else if (date.empty()) {
      out.append(t.width, ' ');
    } else {
      int value = t.field == Field::kDay ? d : t.field == Field::kMonth ? m : y;
      if (t.field == Field::kShortYear) value %= 100;
      PutNumber(out, value, t.width);
    }
  }
  return out;
}

Date TextToDate(const std::string& text, const FormatSettings& settings) {
  std::vector<Token> tokens = Parse(settings.date_format, settings.century);
  std::vector<Token> fields;
  bool has_literal_between = false;
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].is_field) {
      fields.push_back(tokens[k]);
    } else if (!fields.empty()) {
      has_literal_between = true;
    }
  }
  if (fields.empty()) return Date();

  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;

  // Digit groups with their lengths; a letter anywhere makes the text no date.
  std::vector<std::string> groups;
  for (size_t i = begin; i < end;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isdigit(c)) {
      size_t j = i;
      while (j < end && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      groups.push_back(text.substr(i, j - i));
      i = j;
    } else if (std::isalpha(c)) {
      return Date();
    } else {
      ++i;
    }
  }

  // A format without separators between its fields is read by position.
  if (!has_literal_between && groups.size() == 1 && fields.size() > 1) {
    size_t total = 0;
    for (const Token& f : fields) total += f.width;
    if (groups[0].size() != total) return Date();
    std::vector<std::string> split;
    size_t pos = 0;
    for (const Token& f : fields) {
      split.push_back(groups[0].substr(pos, f.width));
      pos += f.width;
    }
    groups = split;
  }
  if (groups.size() != fields.size()) return Date();

  int y = -1, m = -1, d = -1;
  for (size_t k = 0; k < fields.size(); ++k) {
    const std::string& g = groups[k];
    bool is_year = fields[k].field == Field::kYear || fields[k].field == Field::kShortYear;
    if (g.size() > (is_year ? 4u : 2u)) return Date();
    int value = 0;
    for (char c : g) value = value * 10 + (c - '0');
    if (is_year) {
      y = g.size() <= 2 ? ExpandShortYear(value, settings.epoch) : value;
    } else if (fields[k].field == Field::kMonth) {
      m = value;
    } else {
      d = value;
    }
  }
  if (y < 0 || m < 0 || d < 0) return Date();  // a field missing from the format
  return Date::FromYmd(y, m, d);
}

std::string DateToStored(Date date) {
  if (date.empty()) return std::string(8, ' ');
  std::string out;
  PutNumber(out, date.year(), 4);
  PutNumber(out, date.month(), 2);
  PutNumber(out, date.day(), 2);
  return out;
}

}  // namespace tovin
