#include "update/convert/table_io.h"

namespace tovin {

double ConvertTable::GetNumber(int pos) {
  FieldGet(pos, scratch_);
  return scratch_.kind == FieldValue::Kind::kNumber ? scratch_.number : 0.0;
}

std::string ConvertTable::GetText(int pos) {
  FieldGet(pos, scratch_);
  return scratch_.kind == FieldValue::Kind::kText ? scratch_.text : std::string();
}

bool ConvertTable::PutNumber(int pos, double n) {
  scratch_.SetNumber(n);
  return FieldPut(pos, scratch_);
}

bool ConvertTable::PutText(int pos, const std::string& t) {
  scratch_.SetText(t);
  return FieldPut(pos, scratch_);
}

}  // namespace tovin
