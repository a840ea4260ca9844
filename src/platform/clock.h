// Time of day and date for the programs, injectable so that progress texts, elapsed times
// and the override code are testable. SystemClock is the real one, FakeClock the twin.
#pragma once

#include <cstdint>
#include <ctime>

namespace tovin {

struct LocalTime {
  int year = 2000, month = 1, day = 1;  // calendar date, local time zone
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
  // Seconds since the last midnight, as the progress texts count time.
  int SecondsOfDay() const { return hour * 3600 + minute * 60 + second; }
};

// A broken-down local time as the C library gives it, with the milliseconds beside it; a
// leap second shows as :59. For the platforms' real clocks.
LocalTime LocalTimeOf(const std::tm& tm, int millisecond);

// Thread rule: the implementations are safe to call from any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Milliseconds from an arbitrary start; never goes back. For throttling and timeouts.
  virtual uint64_t MonotonicMillis() = 0;
  // The process-wide real clock. Never null, never deleted.
  static Clock* Default();
};

// A clock that moves only when told to.
class FakeClock : public Clock {
 public:
  explicit FakeClock(const LocalTime& start = LocalTime()) : now_(start) {}
  LocalTime Now() override { return now_; }
  uint64_t MonotonicMillis() override { return mono_; }
  void Set(const LocalTime& t) { now_ = t; }
  // Moves both the wall clock (rolling over midnight into the next day) and the monotonic
  // clock forward.
  void Advance(uint64_t millis);

 private:
  LocalTime now_;
  uint64_t mono_ = 0;
};

}  // namespace tovin
