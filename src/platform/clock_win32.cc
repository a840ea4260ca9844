// The real clock on Windows: the system time in the local time of the C runtime's zone, and
// the tick count. A conversion asks the time every few records, so the clock reads the
// tick count (a load from memory the system keeps current) and reads the system time and
// works out the calendar only once a second, per thread. The C runtime's clock_gettime
// and thread_local would cost some hundred nanoseconds a call under Wine, and its
// localtime reads the zone from the registry every time there (a dozen round trips to
// Wine's server): the zone's offset is asked once a quarter of an hour, the boundary every
// zone's changes of offset fall on, and the calendar of a second is plain arithmetic.
#include <windows.h>

#include <algorithm>
#include <ctime>

#include "platform/clock.h"

namespace tovin {

namespace {

// 100-nanosecond intervals between 1601-01-01 (FILETIME) and 1970-01-01 (time_t).
constexpr uint64_t kEpochDifference = 116444736000000000ull;

// One thread's view of the current second: its calendar, and the tick count at which it
// was read and at which the next second begins. The tick count moves in steps of up to
// 16 ms on Windows, so a second may be reported that much late; a change of the system
// time shows within a second.
struct Second {
  LocalTime calendar;
  uint64_t read_at = 0, ends_at = 0;
  int read_ms = 0;
};

constexpr int64_t kQuarter = 15 * 60;

void WINAPI FreeSecond(void* second) { delete static_cast<Second*>(second); }

class SystemClock : public Clock {
 public:
  SystemClock() : slot_(::FlsAlloc(FreeSecond)) { ::InitializeSRWLock(&zone_lock_); }

  LocalTime Now() override {
    const uint64_t tick = ::GetTickCount64();
    Second* s = slot_ == FLS_OUT_OF_INDEXES ? nullptr : static_cast<Second*>(::FlsGetValue(slot_));
    if (s && tick < s->ends_at) {
      LocalTime t = s->calendar;
      t.millisecond = static_cast<int>(std::min<uint64_t>(999, s->read_ms + (tick - s->read_at)));
      return t;
    }
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const uint64_t since_1970 = ticks > kEpochDifference ? ticks - kEpochDifference : 0;
    const int64_t secs = static_cast<int64_t>(since_1970 / 10000000u);
    if (!s && slot_ != FLS_OUT_OF_INDEXES) {
      s = new Second;
      if (!::FlsSetValue(slot_, s)) {
        delete s;
        s = nullptr;
      }
    }
    const int64_t offset = ZoneOffset(secs);
    const __time64_t local = secs + offset;
    struct tm tm;
    if (_gmtime64_s(&tm, &local) != 0) tm = {};
    LocalTime t = LocalTimeOf(tm, static_cast<int>(since_1970 / 10000u % 1000u));
    if (s) {
      s->calendar = t;
      s->read_at = tick;
      s->read_ms = t.millisecond;
      s->ends_at = tick + (1000 - t.millisecond);
    }
    return t;
  }

  uint64_t MonotonicMillis() override { return ::GetTickCount64(); }

 private:
  // Local time minus UTC at secs, as the C runtime's localtime has it; asked of it once a
  // quarter of an hour for the whole process (threads come and go).
  int64_t ZoneOffset(int64_t secs) {
    const int64_t quarter = secs / kQuarter;
    ::AcquireSRWLockShared(&zone_lock_);
    const bool known = quarter == quarter_;
    const int64_t cached = offset_;
    ::ReleaseSRWLockShared(&zone_lock_);
    if (known) return cached;
    const __time64_t when = secs;
    struct tm tm;
    int64_t offset = 0;
    if (_localtime64_s(&tm, &when) == 0) {
      const __time64_t as_utc = _mkgmtime64(&tm);
      if (as_utc != -1) offset = as_utc - secs;
    }
    ::AcquireSRWLockExclusive(&zone_lock_);
    quarter_ = quarter;
    offset_ = offset;
    ::ReleaseSRWLockExclusive(&zone_lock_);
    return offset;
  }

  const DWORD slot_;  // FLS_OUT_OF_INDEXES: no cache, every call reads the system time
  SRWLOCK zone_lock_;
  int64_t quarter_ = -1;  // the quarter of an hour (UTC) offset_ is for; guarded by zone_lock_
  int64_t offset_ = 0;    // local time minus UTC, in seconds
};

}  // namespace

Clock* Clock::Default() {
  static SystemClock* clock = new SystemClock;
  return clock;
}

}  // namespace tovin
