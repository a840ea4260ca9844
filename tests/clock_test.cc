// The fake clock's calendar and the real clock's basic promises.
#include <gtest/gtest.h>

#include "platform/clock.h"

#include <ctime>

namespace tovin {
namespace {

// Builds a LocalTime one field at a time; milliseconds default to 0, so most cases list whole
// seconds only.
LocalTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  LocalTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  t.millisecond = ms;
  return t;
}

TEST(FakeClockTest, AdvanceRollsOverDaysMonthsYears) {
  static const struct {
    LocalTime start;
    uint64_t millis;
    LocalTime expected;
  } cases[] = {
      {At(2013, 7, 5, 10, 0, 0), 1500, At(2013, 7, 5, 10, 0, 1, 500)},
      {At(2013, 7, 5, 23, 59, 59, 900), 200, At(2013, 7, 6, 0, 0, 0, 100)},
      {At(2013, 7, 31, 23, 0, 0), 3600000, At(2013, 8, 1, 0, 0, 0)},
      {At(2012, 2, 28, 12, 0, 0), 86400000, At(2012, 2, 29, 12, 0, 0)},  // leap year
      {At(2013, 2, 28, 12, 0, 0), 86400000, At(2013, 3, 1, 12, 0, 0)},
      {At(2000, 2, 28, 12, 0, 0), 86400000, At(2000, 2, 29, 12, 0, 0)},  // 400 rule
      {At(1900, 2, 28, 12, 0, 0), 86400000, At(1900, 3, 1, 12, 0, 0)},   // 100 rule
      {At(2013, 12, 31, 23, 59, 59), 1000, At(2014, 1, 1, 0, 0, 0)},
      {At(2013, 1, 1, 0, 0, 0), 40ull * 86400000, At(2013, 2, 10, 0, 0, 0)},
  };
  // Each case starts a fresh FakeClock, advances it once and compares every field. The cases cover
  // carries out of milliseconds, seconds and days, a 31-day month, February under the 4, 100 and
  // 400 year rules, the end of a year, and a 40-day jump across January's 31 days (January 1 plus
  // 40 days is February 10).
  for (const auto& c : cases) {
    FakeClock clock(c.start);
    clock.Advance(c.millis);
    LocalTime t = clock.Now();
    const LocalTime& e = c.expected;
    EXPECT_TRUE(t.year == e.year && t.month == e.month && t.day == e.day && t.hour == e.hour &&
                t.minute == e.minute && t.second == e.second && t.millisecond == e.millisecond)
        << c.start.year << "-" << c.start.month << "-" << c.start.day << " +" << c.millis
        << "ms gave " << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":"
        << t.minute << ":" << t.second << "." << t.millisecond;
    // The monotonic count starts at zero whatever the calendar start, so after one Advance it
    // equals exactly the milliseconds that were added.
    EXPECT_EQ(c.millis, clock.MonotonicMillis());
  }
}

TEST(SystemClockTest, FieldsInRangeAndMonotonic) {
  Clock* clock = Clock::Default();
  // Default hands back the same instance on each call.
  ASSERT_EQ(clock, Clock::Default());
  LocalTime t = clock->Now();
  EXPECT_GE(t.year, 2000);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour < 24 && t.minute < 60 && t.second < 60 && t.millisecond < 1000);
  uint64_t a = clock->MonotonicMillis();
  EXPECT_LE(a, clock->MonotonicMillis());
}

// The calendar the clock gives is the C runtime's local time of the same moment (read
// again when a second turned in between), also on its later, cached reads.
TEST(SystemClockTest, AgreesWithTheRuntimesLocalTime) {
  Clock* clock = Clock::Default();
  // Three reads are made, so the later reads, which may be cached, are checked as well as the
  // first.
  for (int read = 0; read < 3; ++read) {
    bool same = false;
    for (int attempt = 0; attempt < 5 && !same; ++attempt) {
      const time_t before = std::time(nullptr);
      const LocalTime t = clock->Now();
      // If the second changed while Now() ran, the calendar could belong to either second, so that
      // attempt is thrown away; five attempts limit the retries.
      if (std::time(nullptr) != before) continue;
      struct tm tm {};
#ifdef _WIN32
      // localtime_s and localtime_r take their arguments in opposite order; both fill the tm owned
      // by the caller and keep no shared buffer.
      localtime_s(&tm, &before);
#else
      localtime_r(&before, &tm);
#endif
      SCOPED_TRACE(std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
                   std::to_string(t.second));
      EXPECT_EQ(tm.tm_year + 1900, t.year);
      EXPECT_EQ(tm.tm_mon + 1, t.month);
      EXPECT_EQ(tm.tm_mday, t.day);
      EXPECT_EQ(tm.tm_hour, t.hour);
      EXPECT_EQ(tm.tm_min, t.minute);
      // tm_sec can reach 60 during a leap second, while LocalTime keeps seconds below 60, so the
      // value expected is clamped to 59.
      EXPECT_EQ(tm.tm_sec > 59 ? 59 : tm.tm_sec, t.second);
      same = true;
    }
    // Fails only when the second turned during all five attempts.
    EXPECT_TRUE(same) << "the second kept turning";
  }
}

}  // namespace
}  // namespace tovin
