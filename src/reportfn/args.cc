/*
 * Turns the host's ReportValue arguments into C++ values and C++ results back into ReportValues.
 * Each typed getter reads argument i through At, which turns an index out of range or an unknown
 * kind into nil, so the getter returns its fallback instead of failing. Numbers are truncated and
 * clamped by ClampWhole. Text and array results point into a thread-local store, so each stays
 * valid only until the next call on the same thread that writes the same part of the store.
 */
#include "reportfn/args.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace tovin {

ReportValue Args::At(int i) const {
  ReportValue nil{};
  if (i < 0 || i >= argc_) return nil;
  const ReportValue& v = argv_[i];
  switch (v.kind) {
    case TOVIN_RV_INTEGER:
    case TOVIN_RV_FLOAT:
    case TOVIN_RV_DATE:
    case TOVIN_RV_TEXT:
    case TOVIN_RV_LOGICAL:
      return v;
    default:
      return nil;  // arrays and kinds we do not know are as good as missing
  }
}

bool Args::IsNumeric(int i) const {
  int kind = At(i).kind;
  return kind == TOVIN_RV_INTEGER || kind == TOVIN_RV_FLOAT;
}

std::string Args::Text(int i, const std::string& fallback) const {
  ReportValue v = At(i);
  if (v.kind != TOVIN_RV_TEXT) return fallback;
  // A text argument with a null pointer or a count of zero or less gives an empty string; the
  // fallback is only for an argument that is not text.
  if (v.as.text == nullptr || v.count <= 0) return std::string();
  return std::string(v.as.text, static_cast<size_t>(v.count));
}

double Args::Number(int i, double fallback) const {
  ReportValue v = At(i);
  if (v.kind == TOVIN_RV_INTEGER) return v.as.integer;
  if (v.kind == TOVIN_RV_FLOAT) return v.as.number;
  return fallback;
}

bool Args::Logical(int i, bool fallback) const {
  ReportValue v = At(i);
  return v.kind == TOVIN_RV_LOGICAL ? v.as.logical != 0 : fallback;
}

Date Args::DateArg(int i) const {
  ReportValue v = At(i);
  return v.kind == TOVIN_RV_DATE ? DateFromHost(v.as.date) : Date();
}

int64_t ClampWhole(double value, int64_t low, int64_t high) {
  // NaN gives 0, infinities clamp to low or high, and the clamp comes before the cast:
  // ClampWhole(-3.7, 0, 10) truncates to -3 and returns 0, and ClampWhole(2.9, 0, 10) returns 2.
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  if (value <= static_cast<double>(low)) return low;
  if (value >= static_cast<double>(high)) return high;
  return static_cast<int64_t>(value);
}

int32_t Args::Int32(int i, int32_t fallback) const {
  // A text argument such as "5" gives the fallback; 3e9 clamps to 2147483647.
  if (!IsNumeric(i)) return fallback;
  return static_cast<int32_t>(ClampWhole(Number(i, 0), std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
}

int16_t Args::Int16(int i, int16_t fallback) const {
  if (!IsNumeric(i)) return fallback;
  return static_cast<int16_t>(ClampWhole(Number(i, 0), std::numeric_limits<int16_t>::min(),
                                         std::numeric_limits<int16_t>::max()));
}

uint32_t Args::Day(int i, uint32_t fallback) const {
  if (!IsNumeric(i)) return fallback;
  // Negative days are no day of the week either; 0 keeps them out of every range check.
  return static_cast<uint32_t>(ClampWhole(Number(i, 0), 0, std::numeric_limits<uint32_t>::max()));
}

Date DateFromHost(int32_t day_number) {
  // Both bounds are worked out once, on the first call; outside year 1 to 9999 the result is an
  // empty Date.
  static const int32_t first = Date::FromYmd(1, 1, 1).day_number();
  static const int32_t last = Date::FromYmd(9999, 12, 31).day_number();
  if (day_number < first || day_number > last) return Date();
  return Date::FromDayNumber(day_number);
}

namespace {

struct ResultStore {
  std::string text;
  std::vector<ReportValue> items;
};

ResultStore& Store() {
  // Because the store is thread-local, results made on different threads never overwrite each
  // other.
  thread_local ResultStore store;
  return store;
}

}  // namespace

ReportValue NilResult() { return ReportValue{}; }

ReportValue TextResult(const std::string& text) {
  ResultStore& store = Store();
  // This overwrites the text of the previous TextResult or KeepText on this thread, so the earlier
  // pointer is no longer valid.
  store.text = text;
  ReportValue v{};
  v.kind = TOVIN_RV_TEXT;
  v.count = static_cast<int32_t>(store.text.size());
  v.as.text = store.text.c_str();
  return v;
}

ReportValue FloatResult(double value) {
  ReportValue v{};
  v.kind = TOVIN_RV_FLOAT;
  v.as.number = value;
  return v;
}

ReportValue IntegerResult(int32_t value) {
  ReportValue v{};
  v.kind = TOVIN_RV_INTEGER;
  v.as.integer = value;
  return v;
}

ReportValue DateResult(Date value) {
  ReportValue v{};
  v.kind = TOVIN_RV_DATE;
  v.as.date = value.day_number();
  return v;
}

ReportValue ArrayResult(const char* const* texts, int count) {
  ResultStore& store = Store();
  // texts must hold count strings that are not null; the items live in the store until the next
  // ArrayResult on this thread, and TextResult does not touch them.
  store.items.assign(static_cast<size_t>(count), ReportValue{});
  for (int i = 0; i < count; ++i) {
    ReportValue& item = store.items[static_cast<size_t>(i)];
    item.kind = TOVIN_RV_TEXT;
    item.count = static_cast<int32_t>(std::strlen(texts[i]));
    item.as.text = texts[i];  // constants: they outlive every call
  }
  ReportValue v{};
  v.kind = TOVIN_RV_ARRAY;
  v.count = count;
  v.as.items = store.items.data();
  return v;
}

// KeepText shares the store's text with TextResult, so each one replaces what the other last
// returned.
const char* KeepText(const std::string& text) {
  ResultStore& store = Store();
  store.text = text;
  return store.text.c_str();
}

void EnsureInitialised() {
  static std::once_flag once;
  // call_once resets the format only on the first call, so later calls leave any settings changed
  // since then in place.
  std::call_once(once, [] {
    // The system formats with day/month/year, a four-digit year, "." and ",": the
    // library's settings start out so, whatever the machine's locale says.
    CurrentFormat() = FormatSettings();
  });
}

}  // namespace tovin
