// Calendar dates with the empty date, and the process-wide formatting settings that picture
// formatting and text-to-date conversion obey. Shared by every deliverable.
#pragma once

#include <cstdint>
#include <string>

namespace tovin {

// Formatting settings. The system runs with "DD/MM/YYYY", century on, epoch 1940, "." and
// ",". The format is a template of DD, MM, YY or YYYY and separators.
struct FormatSettings {
  std::string date_format = "DD/MM/YYYY";
  bool century = true;
  int epoch = 1940;  // two-digit years 40..99 are 19xx, 00..39 are 20xx
  char decimal_separator = '.';
  char thousands_separator = ',';
};

// The settings in force for this process (one thread). Callers that change them for a while
// restore them afterwards.
FormatSettings& CurrentFormat();

// A calendar date (proleptic Gregorian) or the empty date. Held as a day number: the Julian
// day number, so 0 is free to mean "empty" and date arithmetic is plain integer arithmetic.
class Date {
 public:
  Date() = default;  // the empty date
  // The empty date when year, month and day do not make a real date (or year < 1).
  static Date FromYmd(int year, int month, int day);
  static Date FromDayNumber(int32_t day_number);  // 0 or negative: empty

  bool empty() const { return jdn_ == 0; }
  int32_t day_number() const { return jdn_; }
  int year() const;   // 0 for the empty date
  int month() const;  // 0 for the empty date
  int day() const;    // 0 for the empty date
  // Day of week 1 = Sunday .. 7 = Saturday; 0 for the empty date.
  int DayOfWeek() const;
  // days later (or earlier); the empty date stays empty.
  Date AddDays(int32_t days) const;

  friend bool operator==(Date a, Date b) { return a.jdn_ == b.jdn_; }
  friend bool operator!=(Date a, Date b) { return a.jdn_ != b.jdn_; }
  friend bool operator<(Date a, Date b) { return a.jdn_ < b.jdn_; }

 private:
  int32_t jdn_ = 0;
};

// The date in the format of settings ('05/07/2013'); the empty date gives the format with
// blanks in place of digits ('  /  /    ').
std::string DateToText(Date date, const FormatSettings& settings = CurrentFormat());
// The text read under the format of settings; the empty date when it is not a valid date.
// Two-digit years follow the epoch.
Date TextToDate(const std::string& text, const FormatSettings& settings = CurrentFormat());
// YYYYMMDD, the way tables store dates; eight blanks for the empty date.
std::string DateToStored(Date date);

}  // namespace tovin
