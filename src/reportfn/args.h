// How report functions read their loosely typed arguments and hand back their results:
// an argument of the expected kind is used, anything else takes the default; results live
// in per-thread storage until the next call into the library.
#pragma once

#include <cstdint>
#include <string>

#include "shared/date.h"
#include "tovin7rp.h"

namespace tovin {

class Args {
 public:
  Args(int argc, const ReportValue* argv)
      : argc_(argv == nullptr || argc < 0 ? 0 : argc), argv_(argv) {}

  // The argument, or nil beyond argc; unknown kinds read as nil.
  ReportValue At(int i) const;
  bool IsText(int i) const { return At(i).kind == TOVIN_RV_TEXT; }
  bool IsNumeric(int i) const;

  std::string Text(int i, const std::string& fallback) const;
  double Number(int i, double fallback) const;
  bool Logical(int i, bool fallback) const;
  Date DateArg(int i) const;  // the empty date when not a date
  // Numbers cut toward zero and held inside the target's range, so that no value a host
  // passes can overflow a conversion.
  int32_t Int32(int i, int32_t fallback) const;
  int16_t Int16(int i, int16_t fallback) const;
  uint32_t Day(int i, uint32_t fallback) const;

 private:
  int argc_;
  const ReportValue* argv_;
};

int64_t ClampWhole(double value, int64_t low, int64_t high);
// A day number from a host: outside the years 1 to 9999 it is the empty date.
Date DateFromHost(int32_t day_number);

ReportValue NilResult();
ReportValue TextResult(const std::string& text);  // per-thread copy
ReportValue FloatResult(double value);
ReportValue IntegerResult(int32_t value);
ReportValue DateResult(Date value);
ReportValue ArrayResult(const char* const* texts, int count);
// A worker's text result as a C string in per-thread storage.
const char* KeepText(const std::string& text);

// The guarded one-time initialisation every entry point but the workers runs first.
void EnsureInitialised();

}  // namespace tovin
