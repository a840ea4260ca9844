// The time texts of the progress display: start times ("09:05a"), durations ("03 min 09
// sec") and the clock arithmetic under them, which counts a run across midnight.
#pragma once

#include <string>

namespace tovin {

// "hh:mm:ss" of seconds since midnight (hours may exceed 23 for durations).
std::string HhMmSs(long seconds);
// Seconds of an "hh:mm:ss" text; fields that are not digits count as 0.
long SecondsOfHhMmSs(const std::string& text);
// Seconds from start to end, both times of day; an end before the start lies on the next day.
long ElapsedSeconds(const std::string& start, const std::string& end);

std::string FormatElapsedTime(const std::string& hh_mm_ss);
std::string FormatStartTime(const std::string& hh_mm_ss);

}  // namespace tovin
