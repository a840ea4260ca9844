// The real clock (local time of the system's zone, CLOCK_MONOTONIC) and the fake's
// calendar arithmetic.
#include "platform/clock.h"

#include <sys/time.h>
#include <time.h>

namespace tovin {

namespace {

class SystemClock : public Clock {
 public:
  LocalTime Now() override {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // A conversion asks the time of every record: the calendar of a second is worked out
    // once (per thread, so the clock stays safe to call from any of them).
    thread_local time_t cached_secs = -1;
    thread_local struct tm tm;
    if (ts.tv_sec != cached_secs) {
      time_t secs = ts.tv_sec;
#ifdef _WIN32
      localtime_s(&tm, &secs);
#else
      localtime_r(&secs, &tm);
#endif
      cached_secs = secs;
    }
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second shows as :59
    t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    return t;
  }

  uint64_t MonotonicMillis() override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
};

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

Clock* Clock::Default() {
  static SystemClock* clock = new SystemClock;
  return clock;
}

void FakeClock::Advance(uint64_t millis) {
  mono_ += millis;
  uint64_t ms = static_cast<uint64_t>(now_.millisecond) + millis % 1000;
  uint64_t secs = static_cast<uint64_t>(now_.SecondsOfDay()) + millis / 1000 + ms / 1000;
  now_.millisecond = static_cast<int>(ms % 1000);
  uint64_t days = secs / 86400;
  secs %= 86400;
  now_.hour = static_cast<int>(secs / 3600);
  now_.minute = static_cast<int>(secs / 60 % 60);
  now_.second = static_cast<int>(secs % 60);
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
