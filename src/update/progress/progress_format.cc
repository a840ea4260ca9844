#include "update/progress/progress_format.h"

#include <string>

namespace tovin {

namespace {

constexpr long kDay = 24L * 3600;

// The digits of text[from, from+n) as a number; anything else in them gives 0.
long Field(const std::string& text, size_t from, size_t n) {
  if (from + n > text.size()) return 0;
  long value = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Field text compared as text, the way the display rules are written.
std::string Piece(const std::string& text, size_t from, size_t n) {
  return from < text.size() ? text.substr(from, n) : std::string();
}

}  // namespace

std::string HhMmSs(long seconds) {
  if (seconds < 0) seconds = 0;
  // By hand rather than through printf: a conversion asks this many times a second.
  std::string text = std::to_string(seconds / 3600);
  if (text.size() < 2) text.insert(0, 1, '0');
  const long m = seconds / 60 % 60, s = seconds % 60;
  const char tail[] = {':', char('0' + m / 10), char('0' + m % 10),
                       ':', char('0' + s / 10), char('0' + s % 10)};
  return text.append(tail, sizeof tail);
}

long SecondsOfHhMmSs(const std::string& text) {
  // Durations of 100 hours or more carry more hour digits before the first ":".
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return 0;
  return Field(text, 0, colon) * 3600 + Field(text, colon + 1, 2) * 60 + Field(text, colon + 4, 2);
}

long ElapsedSeconds(const std::string& start, const std::string& end) {
  long d = SecondsOfHhMmSs(end) - SecondsOfHhMmSs(start);
  return d < 0 ? d + kDay : d;
}

std::string FormatElapsedTime(const std::string& t) {
  size_t colon = t.find(':');
  if (colon == std::string::npos) colon = 2;
  std::string hh = t.substr(0, colon);
  std::string mm = Piece(t, colon + 1, 2), ss = Piece(t, colon + 4, 2);
  // Compared as texts of equal width: "00" is the smallest two-digit field.
  bool hours = hh.size() > 2 || hh > "00";
  if (hours) return hh + " hrs " + mm + " min";
  if (mm > "00") return mm + " min " + ss + " sec";
  return ss + " second" + (ss == "01" ? "" : "s");
}

std::string FormatStartTime(const std::string& t) {
  std::string hh = Piece(t, 0, 2), mm = Piece(t, 3, 2);
  if ((hh == "00" || hh == "24") && mm == "00") return "12:00a";
  return hh + ":" + mm + (hh < "12" ? "a" : "p");
}

}  // namespace tovin
