// The real clock on POSIX: the local time of the system's zone (localtime_r of
// CLOCK_REALTIME) and CLOCK_MONOTONIC.
#include <time.h>

#include "platform/clock.h"

namespace tovin {

namespace {

class SystemClock : public Clock {
 public:
  LocalTime Now() override {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // A conversion asks the time of every few records: the calendar of a second is worked
    // out once (per thread, so the clock stays safe to call from any of them).
    thread_local time_t cached_secs = -1;
    thread_local struct tm tm;
    if (ts.tv_sec != cached_secs) {
      time_t secs = ts.tv_sec;
      localtime_r(&secs, &tm);
      cached_secs = secs;
    }
    LocalTime t = LocalTimeOf(tm, static_cast<int>(ts.tv_nsec / 1000000));
    return t;
  }

  uint64_t MonotonicMillis() override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
};

}  // namespace

Clock* Clock::Default() {
  static SystemClock* clock = new SystemClock;
  return clock;
}

}  // namespace tovin
