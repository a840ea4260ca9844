// The fake clock's calendar arithmetic, and the local time from the C library's parts. The real
// clock is the platform's (clock_posix.cc, clock_win32.cc).
#include "platform/clock.h"

namespace tovin {

namespace {

// m runs 1 to 12; February has 29 days in a leap year, so 2000 counts (divisible by 400) and 1900
// does not.
bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

LocalTime LocalTimeOf(const std::tm& tm, int millisecond) {
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  // The C library allows tm_sec up to 60 for a leap second, which is shown as 59.
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  t.millisecond = millisecond;
  return t;
}

void FakeClock::Advance(uint64_t millis) {
  mono_ += millis;
  // The milliseconds carry into the seconds: from 700 ms, Advance(1500) gives ms 1200, so secs
  // gains 1 + 1 and millisecond becomes 200.
  uint64_t ms = static_cast<uint64_t>(now_.millisecond) + millis % 1000;
  uint64_t secs = static_cast<uint64_t>(now_.SecondsOfDay()) + millis / 1000 + ms / 1000;
  now_.millisecond = static_cast<int>(ms % 1000);
  uint64_t days = secs / 86400;
  secs %= 86400;
  now_.hour = static_cast<int>(secs / 3600);
  now_.minute = static_cast<int>(secs / 60 % 60);
  now_.second = static_cast<int>(secs % 60);
  // Days are stepped one at a time so each month end and year end rolls over.
  for (; days > 0; --days) {
    if (++now_.day > DaysInMonth(now_.year, now_.month)) {
      now_.day = 1;
      if (++now_.month > 12) {
        now_.month = 1;
        ++now_.year;
      }
    }
  }
}

}  // namespace tovin
