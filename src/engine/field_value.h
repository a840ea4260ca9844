// The value that crosses the table-access interface: text for CHARACTER and MEMO fields, a
// number for DOUBLE, INTEGER and SHORTINT, nothing for a field that does not exist. Fields
// of the types the engine only reads come as text (CICHARACTER; DATE "YYYYMMDD", TIME
// "hh:mm:ss.mmm", TIMESTAMP both with a blank between; BINARY and IMAGE their bytes), as a
// number (AUTOINC, CURDOUBLE, MONEY) or as a logical (LOGICAL, number 1 or 0). Owned by the
// engine; the update program and the tools exchange every field value through it.
#pragma once

#include <string>

namespace tovin {

// Kept by value and reused from record to record, so a copy allocates only while a text
// grows beyond what the slot already holds.
struct FieldValue {
  enum class Kind { kEmpty, kText, kNumber, kLogical };
  Kind kind = Kind::kEmpty;
  std::string text;
  double number = 0;

  void SetText(const std::string& t) {
    kind = Kind::kText;
    text.assign(t);
  }
  void SetNumber(double n) {
    kind = Kind::kNumber;
    number = n;
  }
};

}  // namespace tovin
